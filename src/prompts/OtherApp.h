#pragma once

#include <QString>

namespace vexlo {

// One row of the other-apps list. An empty `storeLink` makes the row inert.
struct OtherApp
{
    QString name;
    QString text;
    QString icon;
    QString storeLink;
    // Short identifier of the application, sent with "Other_games_opened".
    QString key;
};

} // namespace vexlo
