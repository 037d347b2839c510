// MessageService used until the program installs its own: writes each box to stderr.
#pragma once

#include "MessageService.h"

namespace platform {

class ConsoleMessageService : public MessageService {
  public:
    void show(MessageKind kind, const std::string& text) override;
};

} // namespace platform
