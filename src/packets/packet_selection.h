#pragma once
// The packet screen: lists the packet archives of the start directory, lets the user pick one and
// unpacks it into the work directory.

#include "dos/start_directory.h"
#include "shared_state/run_state.h"
#include "shared_state/settings.h"
#include "ui/console/console.h"

namespace newskit::packets {

// Sets the packet count and names the next screen: by the reading mode after unpacking, the main
// menu when no archive is found, when the unpacking failed (the notice gives the reason; the count
// is then 0 and nothing of the packet is left to read) and when the list is left with Esc (the
// count and the packet unpacked before stay as they were).
// The start directory is where the packets are listed, and the way back from the work directory.
shared::ScreenId SelectPacket(ui::Console& console, const shared::Settings& settings,
                              shared::RunState& state, const dos::StartDirectory& startDirectory);

}  // namespace newskit::packets
