#include "packets/packet_selection.h"

namespace newskit::packets {

// Not built yet: the main menu comes back and no packet is available.
shell::ScreenId SelectPacket(ui::Console&, const shell::Settings&, shell::RunState&) {
  return shell::ScreenId::kMainMenu;
}

}  // namespace newskit::packets
