#pragma once

class QPrinter;

namespace kuralim::desktop {

/// What Qt's PDF writer lost of a job's document. Where it cannot compress a stream, a page image that it lacks the
/// memory for among them, it only logs a warning and writes the stream empty: the document comes out whole in its
/// form, with a hole where the picture was.
enum class WriterLoss {
    None,
    Memory,
    /// A stream failed for another reason.
    Other,
};

/// Watches what Qt logs on this thread, from now until EndWriterWatch, for losses of the writer of `job`'s document.
/// The messages still reach the handlers in place, each once, whatever handlers are installed and taken out
/// meanwhile, where each hands messages on to the one it found and is taken out by installing that one again; and
/// afterwards the chain hands messages on as it would have without the job. Any thread may watch its own jobs.
void BeginWriterWatch(const QPrinter& job);
/// Puts the watch back in the way of the messages of this thread's jobs, where a handler taken out since it began
/// took it out as well: Qt tells nobody which handler is in place. For each step that has the writer write: a page
/// image, a new sheet, the end.
void ResumeWriterWatch();
/// Ends the watch of `job`, and tells what its writer lost while it lasted.
WriterLoss EndWriterWatch(const QPrinter& job);
/// Whether the writer of a job of this thread being watched has run short of memory so far.
bool HasAWriterRunShortOfMemory();

}  // namespace kuralim::desktop
