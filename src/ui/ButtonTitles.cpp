/*
 * Applies one title to every button state, so pressing, selecting or disabling the button never
 * changes its text.
 */
#include "ui/ButtonTitles.h"

#include "views/Button.h"

namespace vexlo {

void setTitleForAllStates(const QString &title, Button *button)
{
    // A null button is ignored.
    if (!button)
        return;
    for (const Button::State state : {Button::State::Normal, Button::State::Selected,
                                      Button::State::Highlighted, Button::State::Disabled})
        button->setTitle(title, state);
}

} // namespace vexlo
