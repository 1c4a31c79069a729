#pragma once

namespace vexlo {

// Which kind of pack a screen shows: statement packs (the menu's switch item 0) or
// punishment packs (item 1).
enum class MenuDisplayType { Text, Punish };

} // namespace vexlo
