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
/// The messages still reach the handler that was there before; one installed meanwhile stays, with the watch beneath
/// it, and is to hand messages on to the handler it found. For the window thread, where the writer runs.
void BeginWriterWatch(const QPrinter& job);
/// Ends the watch of `job`, and tells what its writer lost while it lasted.
WriterLoss EndWriterWatch(const QPrinter& job);
/// Whether the writer of a job being watched has run short of memory so far.
bool HasAWriterRunShortOfMemory();

}  // namespace kuralim::desktop
