#pragma once

namespace kuralim::kit {

/// Makes every allocation of the calling thread after its first `after` throw std::bad_alloc while the object lives,
/// however small: for the steps that a lack of memory may strike between two others, which a bounded address space
/// reaches only by chance. The program's operator new is this kit's own wherever the class is used.
class FailingAllocations {
public:
    /// Sanitizers put an operator new of their own in its place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kWorks = false;
#else
    static constexpr bool kWorks = true;
#endif

    explicit FailingAllocations(int after);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    /// Lets the calling thread allocate again from now on, as from a step that the test watches.
    void End() const;
    /// Whether an allocation has failed.
    bool Struck() const;
};

}  // namespace kuralim::kit
