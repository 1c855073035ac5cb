#pragma once

#include <atomic>
#include <cerrno>
#include <string>

#include "base/disk_seam.h"

namespace kuralim::kit {

/// Makes this process's disk fail while the object lives. To fail each step of an operation in turn, count `after` up
/// from 0 until Struck() stays false.
class FailingDisk {
public:
    struct Plan {
        int after = 0;          ///< Steps that still succeed.
        bool onlyOnce = false;  ///< Otherwise every later step fails too, except removals, as on a full disk.
        bool renames = false;   ///< Whether renames still succeed too, as on a real full disk: they need no room.
        std::string within;     ///< Only paths that contain this are affected.
        int error = ENOSPC;
    };

    FailingDisk() : FailingDisk(Plan{}) {}
    explicit FailingDisk(const Plan& plan) {
        SetDiskGuard([this, plan](DiskStep step, const std::string& path) {
            const bool isFree = step == DiskStep::Remove || (step == DiskStep::Rename && plan.renames);
            if (path.find(plan.within) == std::string::npos || (isFree && !plan.onlyOnce)) {
                return Status();
            }
            const int number = m_steps++;
            if (number < plan.after || (plan.onlyOnce && number > plan.after)) {
                return Status();
            }
            m_struck = true;
            return Status::Error(plan.error);
        });
    }
    ~FailingDisk() { SetDiskGuard({}); }

    bool Struck() const { return m_struck; }

private:
    std::atomic<int> m_steps = 0;
    std::atomic<bool> m_struck = false;
};

}  // namespace kuralim::kit
