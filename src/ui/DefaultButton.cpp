/*
 * Styles a turquoise pill button with white titles in every state, and keeps its corner radius at
 * half its height.
 */
#include "ui/DefaultButton.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace vexlo {

DefaultButton::DefaultButton(QWidget *parent) : Button(parent)
{
    setBackgroundColor(turquoiseColor());
    for (const State state : {State::Normal, State::Selected, State::Highlighted, State::Disabled})
        setTitleColor(Qt::white, state);
    setTitleFont(namedFont(FontName::bloggerSansBold, 18));
    // Called once here so the radius matches the starting height before any layout pass.
    layoutSubviews();
}

void DefaultButton::layoutSubviews()
{
    setCornerRadius(height() / 2.0);
}

} // namespace vexlo
