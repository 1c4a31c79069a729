#pragma once

#include <QColor>

class QWidget;

namespace vexlo {

class ShadowEffect;

// The standard shadow: opacity 1, offset 0 across and 5 down, blur radius 15, cast by the
// view's bounds inset by 7.5 points on every side, in the given colour. Replaces any
// shadow the view had; returns the effect so a caller can adjust it.
ShadowEffect *addStandardShadow(QWidget *view, const QColor &color);

namespace StandardShadow {
constexpr double opacity = 1.0;
constexpr double offsetX = 0.0;
constexpr double offsetY = 5.0;
constexpr double blurRadius = 15.0;
constexpr double pathInset = 7.5;
} // namespace StandardShadow

} // namespace vexlo
