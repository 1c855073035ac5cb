#pragma once

#include <cstdint>

namespace kuralim::server {

/// Result of every operation of the keyed record engine. Each layer has its own range; a layer passes on the codes
/// of the layers below unless it has a word of its own for the failure.
enum class [[nodiscard]] Code : int16_t{
    Ok = 0,

    // Block files
    PathNotFound = -2,
    TooManyFiles = -3,
    AccessDenied = -4,
    FileNotFound = -5,
    BadHandle = -7,
    RegionLocked = -8,
    OutOfLocks = -9,
    ShortRead = -10,
    ShortWrite = -11,
    DiskFull = -13,
    FileExists = -31,

    // B-tree files
    IndexExists = -101,
    IndexNotFound = -102,
    NotAnIndex = -103,
    TreeExists = -106,
    TreeUndefined = -107,
    BadTreeNumber = -108,
    IndexReadOnly = -109,
    EntryExists = -110,
    EntryNotFound = -111,
    NoCursor = -112,
    BadSearch = -113,
    BadKeyLength = -114,
    BadEntryAddress = -115,
    IndexInUse = -119,
    IndexCreateFailed = -120,
    IndexOpenFailed = -121,
    NodeWriteFailed = -123,
    NodeReadFailed = -124,
    IndexHeaderWriteFailed = -126,
    IndexHeaderReadFailed = -127,
    TreeTooHigh = -128,
    IndexFull = -129,
    IndexExtendFailed = -130,
    BadNodeAddress = -131,
    BadFreeNode = -132,
    NodeFreeFailed = -133,

    // Record files
    RecordFileExists = -201,
    RecordFileNotFound = -202,
    NotARecordFile = -203,
    BadAddress = -206,
    BadRecordLength = -207,
    RecordFileReadOnly = -208,
    FileLockFailed = -209,
    FileUnlockFailed = -210,
    RecordFileInUse = -213,
    BadBlock = -214,
    CreateFailed = -216,
    RecordFileOpenFailed = -217,
    DataWriteFailed = -219,
    DataReadFailed = -220,
    RecordHeaderWriteFailed = -222,
    RecordHeaderReadFailed = -223,
    RecordFileFull = -224,
    RecordExtendFailed = -225,
    PrefixReadFailed = -226,
    PrefixWriteFailed = -227,
    NoRecord = -404,
    NoCurrentRecord = -405,
    RecordLocked = -407,
    TooManyLocks = -409,

    // Parameter files
    ParExists = -301,
    ParNotFound = -302,
    NotAPar = -303,
    ParNotExclusive = -306,
    ParInUse = -307,
    BadSlot = -308,
    BadKeyName = -309,
    BadDuplicatesFlag = -310,
    BadRepeatedFlag = -311,
    BadPartCount = -312,
    BadPart = -313,
    TooManyKeys = -314,
    ParCreateFailed = -315,
    ParOpenFailed = -316,
    ParWriteFailed = -317,
    ParReadFailed = -318,
    ParHeaderWriteFailed = -319,
    ParHeaderReadFailed = -320,

    // File sets
    SetNotOpen = -602,
    SetExists = -603,
    SetNotFound = -604,
    SetReadOnly = -605,
    NameTooLong = -606,
    BadKeyNumber = -607,
    KeyDropped = -608,
    NoSuchKey = -609,
    NoIndexSelected = -610,
    RecordTooShort = -612,
    SetBusy = -614,
    RecordNotLocked = -615,
    KeyMissing = -651,
    StrayEntry = -652,
    WrongRecordCount = -653,
    TreeUnusable = -654,
    TreeWalkFailed = -655,
};

constexpr bool failed(Code code) {
    return code != Code::Ok;
}

/// Replaces any failure of a lower layer by `own`.
constexpr Code report_as(Code own, Code lower) {
    return failed(lower) ? own : Code::Ok;
}

/// For undo and clean-up steps: the failure that called for them is the one reported.
constexpr void best_effort(Code) {}

/// How a file or file set is opened. Bit 0 allows writing; bit 1 keeps every other opener out.
enum class OpenMode : uint16_t { SharedRead = 0, Shared = 1, ExclusiveRead = 2, Exclusive = 3 };

constexpr bool may_write(OpenMode mode) {
    return mode == OpenMode::Shared || mode == OpenMode::Exclusive;
}

constexpr bool is_exclusive(OpenMode mode) {
    return mode == OpenMode::ExclusiveRead || mode == OpenMode::Exclusive;
}

}  // namespace kuralim::server

#define RETURN_IF_FAILED(step)                                                                      \
    do {                                                                                            \
        if (const ::kuralim::server::Code stepCode = (step); ::kuralim::server::failed(stepCode)) { \
            return stepCode;                                                                        \
        }                                                                                           \
    } while (false)
