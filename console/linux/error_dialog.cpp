/*
 * Answers an error dialog request at once, showing nothing and never waiting.
 */
#include "console/linux/error_dialog.h"

namespace console {

DialogAnswer show_error_dialog(const DialogRequest& request, const std::atomic<bool>&) {
    // Any button set other than ok gets yes.
    return request.buttons == DialogButtons::ok ? DialogAnswer::ok : DialogAnswer::yes;
}

}  // namespace console
