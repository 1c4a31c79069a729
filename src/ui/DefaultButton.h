#pragma once

#include "views/Button.h"

namespace vexlo {

// The turquoise pill button with a white "BloggerSans-Bold" 18 title: its corner radius is
// half its height after every layout pass, so it stays a pill at any size.
class DefaultButton : public Button
{
    Q_OBJECT

public:
    explicit DefaultButton(QWidget *parent = nullptr);

protected:
    void layoutSubviews() override;
};

} // namespace vexlo
