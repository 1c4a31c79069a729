#pragma once

#include "ui/DefaultViewController.h"

#include <QPointer>
#include <QString>

class QTextEdit;

namespace vexlo {

class Button;
class CustomNavigationBar;
class View;

// The full rules, reached from the walkthrough's last page: the whole text scrolling in a
// navy panel, a privacy policy button under it, and a back arrow that returns to the
// menu, skipping the walkthrough. Children: "navigationBar", "mainView" with "textView"
// and "policyButton".
class TextRuleViewController : public DefaultViewController
{
    Q_OBJECT

public:
    explicit TextRuleViewController(QWidget *parent = nullptr);

    static inline const QString viewControllerIdentifier = QStringLiteral("textRuleViewController");
    // The deployment setting with the privacy policy's web address.
    static constexpr const char *privacyPolicyLinkKey = "privacyPolicyLink";
    // The button's title is the same in every language.
    static inline const QString policyButtonTitle = QStringLiteral("PRIVACY POLICY");

    QPointer<CustomNavigationBar> navigationBar;
    QPointer<View> mainView;
    QPointer<QTextEdit> textView;
    QPointer<Button> policyButton;
    bool isFirstViewDidApear = false;
    // The full rules, in the language current when the screen was made.
    QString ruleText;

    void policyButtonPress();

    static constexpr double lineSpacing = 3;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Escape does what the back button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupMainView();
    void setupPolicyButton();
    void setupTextView();
    void setupNavigationBar();
};

} // namespace vexlo
