#pragma once

namespace tirno {

// The refresh a write command arms once its frames are out.
enum class RefreshFlag { None, Settings, Correction };

// Which refreshes a reply applies.
struct DueRefreshes {
    bool correction = false;
    bool settings = false;
};

// One-shot requests to copy the instrument's values into the fields the technician edits.
// Any command may arm them; only an accepted reply clears them, once it has copied.
struct RefreshFlags {
    bool SettingsRefreshPending = true;
    bool CorrectionRefreshPending = true;

    void arm(RefreshFlag flag) {
        if (flag == RefreshFlag::Settings) {
            SettingsRefreshPending = true;
        } else if (flag == RefreshFlag::Correction) {
            CorrectionRefreshPending = true;
        }
    }

    // The refreshes the reply being shown applies, disarming them. The correction values
    // belong to the range being worked on, so they refresh only while a range box is
    // ticked; until then the flag stays armed.
    DueRefreshes takeDue(bool anyRangeTicked) {
        DueRefreshes due;
        if (anyRangeTicked && CorrectionRefreshPending) {
            due.correction = true;
            CorrectionRefreshPending = false;
        }
        if (SettingsRefreshPending) {
            due.settings = true;
            SettingsRefreshPending = false;
        }
        return due;
    }
};

} // namespace tirno
