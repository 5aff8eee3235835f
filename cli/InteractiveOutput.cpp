#include "cli/InteractiveOutput.h"

namespace tobrel::cli {

void InteractiveOutput::OnNoReply(Outcome outcome, bool greeted) {
  if (outcome == Outcome::kMaybeReply && !greeted) {
    // The server sends every reply to the current client, which is another one.
    Remark("no reply: this connection was not greeted; another client is current and receives the replies");
  } else if (outcome == Outcome::kMaybeReply) {
    Remark("no reply (the server sends none when a name is not a property of the widget)");
  } else {
    Remark("no reply (the server takes only instructions of three words)");
  }
}

}  // namespace tobrel::cli
