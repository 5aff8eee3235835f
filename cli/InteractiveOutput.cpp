/*
 * Words the remark for an instruction without a reply: one text for kMaybeReply, another for every
 * other outcome.
 */
#include "cli/InteractiveOutput.h"

namespace tobrel::cli {

void InteractiveOutput::OnNoReply(Outcome outcome) {
  if (outcome == Outcome::kMaybeReply) {
    Remark("no reply (the server sends none when a name is not a property of the widget)");
  } else {
    Remark("no reply (the server takes only instructions of three words)");
  }
}

}  // namespace tobrel::cli
