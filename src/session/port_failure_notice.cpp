/*
 * The flag is set before the message shows, so a nested report stays silent.
 */
#include "port_failure_notice.h"

namespace tirno {

void PortFailureNotice::report(const QString& text) {
    if (reported_) {
        return;
    }
    reported_ = true;
    messages_.showMessage(text);
}

} // namespace tirno
