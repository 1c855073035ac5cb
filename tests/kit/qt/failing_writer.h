#pragma once

namespace kuralim::kit {

/// Makes Qt's PDF writer find no memory to compress a large stream, such as a page image's, while the object lives,
/// as Qt 6.4's writer finds none: where its buffer cannot be had, it is told only in the log, "qCompress: Not enough
/// memory", and the stream is written empty; where another of its allocations fails, an exception leaves it. The
/// check a program makes for the memory before an image finds it all the same, as where another program takes the
/// memory meanwhile. The first `after` large streams still find theirs.
class FailingWriter {
public:
    enum class Lack { Logged, Thrown };

    explicit FailingWriter(Lack lack, int after = 0);
    ~FailingWriter();
    FailingWriter(const FailingWriter&) = delete;
    FailingWriter& operator=(const FailingWriter&) = delete;

    /// Whether the writer has found none.
    bool Struck() const;
};

}  // namespace kuralim::kit
