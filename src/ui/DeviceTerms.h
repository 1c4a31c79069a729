#pragma once

#include <QString>
#include <QStringList>

namespace vexlo {

// The device terms the screens lay themselves out by, answered for the current device.
//
// A model with the tall status bar (notch or island): the navigation bar is 116 points
// high there, 72 elsewhere. A simulator counts as its model.
bool tallBarModel();
// iPhone X, Xs, Xs Max, 11, 11 Pro and 11 Pro Max; a simulator of any model from iPhone X
// to iPhone 11 Pro Max counts, iPhone Xʀ included.
bool extraGapModel();
// A screen diagonal of at most 4 inches; a device the query does not know reports -1 and
// so counts as small.
bool smallScreen();

// The models of each list, as the device query names them.
const QStringList &tallBarModels();
const QStringList &extraGapModels();
const QStringList &extraGapSimulatorModels();

} // namespace vexlo
