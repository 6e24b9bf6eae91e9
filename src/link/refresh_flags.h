#pragma once

namespace tirno {

// One-shot requests to copy the instrument's values into the fields the technician edits.
// Any handler may arm them; only the reading display clears them, once it has copied.
struct RefreshFlags {
    bool SettingsRefreshPending = true;
    bool CorrectionRefreshPending = true;
};

} // namespace tirno
