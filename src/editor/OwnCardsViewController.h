#pragma once

#include "content/CardFile.h"
#include "ui/DefaultViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace vexlo {

class Button;
class CardTextFit;
class CardTextView;
class CustomNavigationBar;
class DefaultButton;
class FocusRing;
class OwnCardEntity;
class OwnText;
class View;

// The editor of the player's own pack of one kind, opened from its menu row: a text field
// with the card as the game will show it on this device beside it, an 18+ switch and, for
// punishments, buttons that put in the side and number markers; below, the pack's cards,
// newest first, each with its 18+ mark. A tap on a card edits it; a card deleted can be
// brought back from the undo bar for a few seconds. The list and every change go straight
// to the own-card store.
//
// Keys: Tab through the controls, Return saves (Shift+Return breaks the line), Escape
// cancels an edit and otherwise goes back, Delete removes the card selected in the list.
//
// Children: "navigationBar", "cardTextEdit", "cardPreview", "sideMarkerButton",
// "numberMarkerButton", "markerHintLabel", "adultSwitch", "cancelButton", "saveButton",
// "messageLabel", "cardsList", "emptyLabel", "importButton", "exportButton", "undoBar" with
// "undoLabel" and "undoButton".
class OwnCardsViewController : public DefaultViewController
{
    Q_OBJECT

public:
    explicit OwnCardsViewController(OwnCardKind kind = OwnCardKind::Statement,
                                    QWidget *parent = nullptr);
    ~OwnCardsViewController() override;

    // How long a deleted card can be brought back.
    static constexpr double undoSeconds = 5.0;
    static const QString screenName;
    // Posted by whoever changes the own cards behind this screen's back (an import); the
    // screen lists them again.
    static const QString ownCardsChangedNotification;

    // The program's import and export, set by the program; the editor shows their buttons
    // only when set. Import is for the kind of the screen; export gets the kind to write.
    using SharingAction = std::function<void(ViewController *presenter, OwnCardKind kind)>;
    static void setSharingActions(SharingAction importAction, SharingAction exportAction);

    OwnCardKind kind() const { return cardKind; }

    QPointer<CustomNavigationBar> navigationBar;
    QPointer<QPlainTextEdit> cardTextEdit;
    QPointer<QLabel> cardPreview;
    QPointer<Button> sideMarkerButton;
    QPointer<Button> numberMarkerButton;
    QPointer<QLabel> markerHintLabel;
    QPointer<Button> adultSwitch;
    QPointer<Button> cancelButton;
    QPointer<DefaultButton> saveButton;
    QPointer<QLabel> messageLabel;
    QPointer<QListWidget> cardsList;
    QPointer<QLabel> emptyLabel;
    QPointer<Button> importButton;
    QPointer<Button> exportButton;
    QPointer<View> undoBar;

    // The cards as listed, newest first.
    const std::vector<OwnCardEntity *> &listedCards() const { return cards; }
    // The card being edited; null while a new card is being written.
    OwnCardEntity *editedCard() const { return editing; }

    // Adds the written card, or saves the edited one; on a refusal the message says why and
    // the text stays as written. True when the card was kept.
    bool saveCard();
    // Leaves the card being edited unchanged and starts a new one.
    void cancelEdit();
    // Puts the card's text and 18+ mark into the field for editing.
    void editCard(int row);
    // Deletes the card and offers to bring it back for `undoSeconds`.
    void deleteCard(int row);
    void undoDelete();
    // Puts a marker in at the cursor.
    void insertMarker(const QString &marker);
    void setAdult(bool adult);
    bool isAdult() const { return adult; }
    // Lists the cards again from the store.
    void reloadCards();
    // The card as the game will show it, at the game's own card size.
    CardTextView *previewCard() const { return card.get(); }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadLayout();
    void applyTexts();
    void textChanged();
    void updatePreview();
    void showMessage(const QString &message);
    void updateEditState();
    void updateTabOrder();
    void goBack();
    QString writtenText() const;
    int selectedRow() const;

    OwnCardKind cardKind;
    std::vector<OwnCardEntity *> cards;
    OwnCardEntity *editing = nullptr;
    bool adult = false;
    std::optional<CardFileCard> deleted;
    // Tells a pending hide of the undo bar whether a newer deletion took its place.
    int undoGeneration = 0;
    std::unique_ptr<CardTextView> card;
    std::unique_ptr<CardTextFit> fit;
    // The card being written, in no store: what the preview card shows.
    std::unique_ptr<OwnText> draft;
    QPointer<QLabel> undoLabel;
    QPointer<Button> undoButton;
    QPointer<FocusRing> focusRing;
};

} // namespace vexlo
