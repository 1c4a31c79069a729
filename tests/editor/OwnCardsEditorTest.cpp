/*
 * Drives the player's own-card editor through its real widgets and key events, then reads the
 * store back through a new OwnCards to see what was kept. The fixture shows the menu, pushes an
 * OwnCardsViewController over it and lets pending events run, so every test starts from a laid-out
 * editor. The write helper types into the text field and presses Return, which is the editor's
 * save key. Tests run through a test clock for the undo bar, collect logged analytics events, and
 * use relaunch to read the store afresh, so the order of steps within each test matters.
 */
#include "MenuScreenTest.h"
#include "content/CoreDataManager.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "content/Pack_text.h"
#include "editor/OwnCardsViewController.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "languages/TranslateHelper.h"
#include "menu/MenuViewController.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "views/Button.h"
#include "views/View.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace vexlo::testing {
namespace {

// Builds only a key-press event, with no release, and delivers it synchronously with sendEvent, so
// the widget's handler has already run when press returns.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Keeps the order of the vector, so comparisons against a QStringList also check the newest-first
// order of the list.
QStringList textsOf(const std::vector<OwnCardEntity *> &cards)
{
    QStringList texts;
    for (const OwnCardEntity *card : cards)
        texts << card->text();
    return texts;
}

class OwnCardsEditorTest : public MenuScreenTest
{
protected:
    // The editor pushed over the menu, as its row opens it.
    OwnCardsViewController *openEditor(OwnCardKind kind)
    {
        // The menu is shown first so the editor sits above it on the navigation stack; the
        // keyboard test relies on Escape popping back to that menu.
        showMenu();
        auto *editor = new OwnCardsViewController(kind);
        // Pushed without animation, and settle lets pending layout and show events run before the
        // test touches any widget.
        navigation()->pushViewController(editor, false);
        settle();
        return editor;
    }

    static void write(OwnCardsViewController *editor, const QString &text)
    {
        // Replaces the whole field rather than typing into it, then submits with Return;
        // Shift+Return, tested further down, breaks the line instead.
        editor->cardTextEdit->setPlainText(text);
        press(editor->cardTextEdit, Qt::Key_Return);
    }

    // Builds a new OwnCards on each call, so the result reflects the store rather than what the
    // editor's list shows.
    static QStringList stored(OwnCardKind kind) { return textsOf(OwnCards().cards(kind)); }

    // A text that does not fit the card even at its smallest size, in any language.
    static QString tooLong()
    {
        // Twelve copies of a 41-character phrase with the last space trimmed, 12 × 41 − 1 = 491
        // characters; the later tests expect the preview to fail to show it whole.
        return QStringLiteral("Never have I ever told a story this long ").repeated(12).trimmed();
    }
};

// ---- the texts and the rules, in every interface language

class EditorLanguages : public OwnCardsEditorTest,
                        public ::testing::WithParamInterface<const char *>
{};

TEST_P(EditorLanguages, AddsRefusesBlankAndTooLongAndExplainsTheMarkersInTheLanguage)
{
    // The language is switched before the editor is built, so every label it creates comes from
    // that language.
    useLanguage(QString::fromLatin1(GetParam()));
    // A missing entry is caught two ways: an empty result, or a result equal to the key itself,
    // which is taken to mean the key was not translated.
    const auto translated = [](const char *key) {
        const QString text = localized(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_NE(text, QString::fromLatin1(key)) << key;
        return text;
    };
    OwnCardsViewController *editor = openEditor(OwnCardKind::Punishment);
    EXPECT_EQ(editor->navigationBar->titleLabel()->text(),
              translated("ownPackPunishments").toUpper());
    EXPECT_EQ(editor->cardTextEdit->placeholderText(), translated("ownCardPlaceholderPunishment"));
    EXPECT_EQ(editor->markerHintLabel->text(), translated("ownCardMarkersHint"));
    EXPECT_TRUE(editor->markerHintLabel->isVisible());
    EXPECT_EQ(editor->saveButton->title(Button::State::Normal), translated("ownCardAdd").toUpper());
    EXPECT_EQ(editor->emptyLabel->text(), translated("ownCardsEmptyList"));

    // Blank: refused with its message when saved, nothing stored.
    write(editor, QStringLiteral("  \n\t "));
    EXPECT_EQ(editor->messageLabel->text(), translated("ownCardBlank"));
    // Too long for the card: said as it is written, and refused.
    editor->cardTextEdit->setPlainText(tooLong());
    EXPECT_EQ(editor->messageLabel->text(), translated("ownCardTooLong"));
    press(editor->cardTextEdit, Qt::Key_Return);
    EXPECT_EQ(editor->messageLabel->text(), translated("ownCardTooLong"));
    // A refused text stays in the field so the player can shorten it instead of retyping it.
    EXPECT_EQ(editor->cardTextEdit->toPlainText(), tooLong()); // kept as written
    EXPECT_TRUE(stored(OwnCardKind::Punishment).isEmpty());

    // A card with both markers: put in at the cursor, shown on the card as a deal would.
    editor->cardTextEdit->setPlainText(QStringLiteral("Jump "));
    // The marker buttons insert at the cursor, so the cursor is moved to the end first to get the
    // markers after "Jump ".
    editor->cardTextEdit->moveCursor(QTextCursor::End);
    // The number button inserts <A> and the side button <X>, as the expected text shows.
    editor->numberMarkerButton->click();
    editor->cardTextEdit->insertPlainText(QStringLiteral(" times, then turn "));
    editor->sideMarkerButton->click();
    EXPECT_EQ(editor->cardTextEdit->toPlainText(), QStringLiteral("Jump <A> times, then turn <X>"));
    // The preview resolves the markers as a deal would: no angle bracket may remain, and the side
    // marker must appear as the lower-cased "onLeft" translation.
    const QString onCard = editor->previewCard()->titleLabel->text();
    EXPECT_FALSE(onCard.contains(u'<')) << onCard.toStdString();
    EXPECT_TRUE(onCard.contains(localized(QStringLiteral("onLeft")).toLower()))
        << onCard.toStdString();
    press(editor->cardTextEdit, Qt::Key_Return);
    // A successful save clears both the message and the field, ready for the next card.
    EXPECT_TRUE(editor->messageLabel->text().isEmpty());
    EXPECT_TRUE(editor->cardTextEdit->toPlainText().isEmpty());
    EXPECT_EQ(stored(OwnCardKind::Punishment),
              QStringList{QStringLiteral("Jump <A> times, then turn <X>")});
    // The empty-list label hides as soon as one card is listed.
    EXPECT_FALSE(editor->emptyLabel->isVisible());
}

// The lambda turns each language code into the test's name suffix, so a failure reads as, for
// example, EditorLanguages.AddsRefuses…/DE.
INSTANTIATE_TEST_SUITE_P(Editor, EditorLanguages, ::testing::Values("RU", "EN", "DE", "ES", "IT"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// ---- writing and editing

TEST_F(OwnCardsEditorTest, AddsNewestFirstWithThe18PlusSwitchAndEditsInPlace)
{
    OwnCardsViewController *editor = openEditor(OwnCardKind::Statement);
    // A statement has no markers.
    EXPECT_FALSE(editor->sideMarkerButton->isVisible());
    EXPECT_FALSE(editor->markerHintLabel->isVisible());
    write(editor, QStringLiteral("Never have I ever baked bread."));
    // The switch applies to the card being written. The second write saves that card as 18+ and
    // then resets the switch for the next card.
    editor->adultSwitch->click();
    EXPECT_TRUE(editor->isAdult());
    write(editor, QStringLiteral("Never have I ever kissed a stranger."));
    EXPECT_FALSE(editor->isAdult()); // each new card starts plain

    // The list shows the newest card first, so the second card written is at row 0.
    EXPECT_EQ(textsOf(editor->listedCards()),
              (QStringList{QStringLiteral("Never have I ever kissed a stranger."),
                           QStringLiteral("Never have I ever baked bread.")}));
    const std::vector<OwnCardEntity *> cards = OwnCards().cards(OwnCardKind::Statement);
    ASSERT_EQ(cards.size(), 2u);
    // The stored level carries the 18+ switch: 3 for the adult card at index 0 and 1 for the plain
    // one, since the store also lists newest first.
    EXPECT_EQ(cards[0]->level(), 3);
    EXPECT_EQ(cards[1]->level(), 1);
    // Each row shows its 18+ mark.
    const auto markShown = [editor](int row) {
        return editor->cardsList->itemWidget(editor->cardsList->item(row))
            ->findChild<QLabel *>(QStringLiteral("adultMark"))
            ->isVisibleTo(editor->cardsList);
    };
    EXPECT_TRUE(markShown(0));
    EXPECT_FALSE(markShown(1));

    // A tap edits: the text and the mark come back; Escape leaves the card as it was.
    editor->cardsList->setCurrentRow(0);
    Q_EMIT editor->cardsList->itemClicked(editor->cardsList->item(0));
    EXPECT_EQ(editor->editedCard(), cards[0]);
    EXPECT_EQ(editor->cardTextEdit->toPlainText(),
              QStringLiteral("Never have I ever kissed a stranger."));
    EXPECT_TRUE(editor->isAdult());
    EXPECT_TRUE(editor->cancelButton->isVisible());
    EXPECT_EQ(editor->saveButton->title(Button::State::Normal),
              localized(QStringLiteral("ownCardSave")).toUpper());
    editor->cardTextEdit->setPlainText(QStringLiteral("changed and dropped"));
    // Escape inside an edit only cancels it: the typed change is thrown away, the card keeps its
    // text, and the editor stays on top of the navigation stack.
    press(editor->cardTextEdit, Qt::Key_Escape);
    EXPECT_EQ(editor->editedCard(), nullptr);
    EXPECT_EQ(navigation()->topViewController(), editor); // Escape in an edit does not leave
    EXPECT_EQ(cards[0]->text(), QStringLiteral("Never have I ever kissed a stranger."));

    // Saved: the same card, changed, still first; blank refused while editing too.
    editor->editCard(1);
    // Blank text is refused in edit mode too, with the same message as when adding.
    write(editor, QStringLiteral("   "));
    EXPECT_EQ(editor->messageLabel->text(), localized(QStringLiteral("ownCardBlank")));
    // Turns the switch on so that saving the edit also changes the card's 18+ flag.
    editor->adultSwitch->click();
    write(editor, QStringLiteral("Never have I ever baked sourdough."));
    EXPECT_EQ(editor->editedCard(), nullptr);
    // Reloads everything so the checks below read what was saved, not objects still held in
    // memory.
    relaunch();
    const std::vector<OwnCardEntity *> after = OwnCards().cards(OwnCardKind::Statement);
    ASSERT_EQ(after.size(), 2u);
    // The edited card stays at index 1: saving an edit changes the card in place rather than
    // moving it to the front.
    EXPECT_EQ(after[1]->text(), QStringLiteral("Never have I ever baked sourdough."));
    EXPECT_TRUE(after[1]->isAdult());
}

TEST_F(OwnCardsEditorTest, RefusesOnlyWhatTheCardCannotShowWholeAtItsSmallestSize)
{
    OwnCardsViewController *editor = openEditor(OwnCardKind::Statement);
    // Longer than the card shows at its full size, short enough once it shrinks.
    const QString shrinks =
        QStringLiteral("Never have I ever stayed up all night to finish a book, a film series "
                       "and a whole box of biscuits on the same weekend, and then slept through "
                       "the whole of the next day");
    editor->cardTextEdit->setPlainText(shrinks);
    CardTitleLabel *label = editor->previewCard()->titleLabel;
    // A QFont has either a pixel size or a point size, and pixelSize() is −1 when the size was set
    // in points, so each side uses whichever is set. The fitted size must be below the base size.
    EXPECT_LT(label->fittedFont().pixelSize() > 0 ? label->fittedFont().pixelSize()
                                                  : label->fittedFont().pointSizeF(),
              label->font().pixelSize() > 0 ? label->font().pixelSize()
                                            : label->font().pointSizeF());
    // The label has shrunk but still shows every word, and only that decides whether a save is
    // accepted.
    EXPECT_TRUE(label->showsWholeText());
    EXPECT_TRUE(editor->saveCard());

    editor->cardTextEdit->setPlainText(tooLong());
    EXPECT_FALSE(editor->previewCard()->titleLabel->showsWholeText());
    // saveCard reports the refusal as false, and the store keeps only the card that shrank.
    EXPECT_FALSE(editor->saveCard());
    EXPECT_EQ(stored(OwnCardKind::Statement), QStringList{shrinks});
}

TEST_F(OwnCardsEditorTest, ANewCardStartsAtTheLowestCountOfItsDeckAndTheEventsCarryNoText)
{
    // Pack 10 is created ticked in English with three texts; the fixture's addTexts gives them the
    // counts 4, 5 and 6, so the lowest count in the deck is 4.
    addTextPack(10, QStringLiteral("General"), QStringLiteral("en"), true);
    addTexts(10, QStringLiteral("en"), 3, 4); // counts 4, 5, 6
    save();
    OwnCardsViewController *editor = openEditor(OwnCardKind::Statement);
    write(editor, QStringLiteral("Never have I ever lost a sock."));
    ASSERT_EQ(editor->listedCards().size(), 1u);
    // A new card starts at 4, the lowest count in its deck, so it joins the round under way
    // instead of jumping ahead of every shipped card.
    EXPECT_EQ(editor->listedCards()[0]->show_count(), 4);
    // Deleting the card produces the second event the check below expects.
    editor->deleteCard(0);

    QStringList names;
    // Every logged event is serialised in full and must not contain the word "sock", so no card
    // text reaches analytics. Only events whose names start with Own_card are collected, as
    // name/kind.
    for (const QJsonObject &event : loggedEvents()) {
        EXPECT_FALSE(QJsonDocument(event).toJson().contains("sock"))
            << QJsonDocument(event).toJson().toStdString();
        const QString name = event.value(QStringLiteral("name")).toString();
        if (name.startsWith(QLatin1String("Own_card")))
            names << name + u'/' +
                         event.value(QStringLiteral("parameters"))
                             .toObject()
                             .value(events::kind)
                             .toString();
    }
    // Exactly one add and one delete, each carrying the statement kind and nothing else
    // identifying.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Own_card_added/statement"),
                                  QStringLiteral("Own_card_deleted/statement")}));
}

// ---- deleting

TEST_F(OwnCardsEditorTest, ADeletedCardCanBeBroughtBackForAFewSeconds)
{
    // Cards are set up through OwnCards before the editor opens. "Dance" is added last, so it
    // lists first and the adult card is at index 1.
    OwnCards own;
    ASSERT_TRUE(own.add(OwnCardKind::Punishment, QStringLiteral("Sing <A> lines"), true).card);
    ASSERT_TRUE(own.add(OwnCardKind::Punishment, QStringLiteral("Dance"), false).card);
    // Gives the card that will be deleted a non-zero count, so the undo can be checked to restore
    // the count too.
    own.cards(OwnCardKind::Punishment)[1]->setShow_count(7);
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
    OwnCardsViewController *editor = openEditor(OwnCardKind::Punishment);

    // Delete on the selected card of the list.
    editor->cardsList->setCurrentRow(1);
    // Delete acts on the list's current row and removes the card from the store at once; undo does
    // not wait for the bar to expire.
    press(editor->cardsList, Qt::Key_Delete);
    EXPECT_EQ(stored(OwnCardKind::Punishment), QStringList{QStringLiteral("Dance")});
    EXPECT_TRUE(editor->undoBar->isVisible());
    // Just under undoSeconds the bar is still up, so undo is still allowed right up to its end.
    clock().advance(OwnCardsViewController::undoSeconds - 0.1);
    EXPECT_TRUE(editor->undoBar->isVisible());
    // The undo button is found by its object name, so renaming that object breaks this test.
    editor->findChild<Button *>(QStringLiteral("undoButton"))->click();
    EXPECT_FALSE(editor->undoBar->isVisible());
    const std::vector<OwnCardEntity *> back = OwnCards().cards(OwnCardKind::Punishment);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->text(), QStringLiteral("Sing <A> lines"));
    EXPECT_TRUE(back[1]->isAdult());
    // The restored card comes back whole: same text, same 18+ flag, same count, and the same place
    // in the list.
    EXPECT_EQ(back[1]->show_count(), 7);

    // A second deletion takes the place of the first; its time runs out and the card is gone.
    editor->deleteCard(0);
    clock().advance(3.0);
    editor->deleteCard(0);
    clock().advance(3.0); // the first bar's time would be over: the second bar stays
    EXPECT_TRUE(editor->undoBar->isVisible());
    clock().advance(2.1);
    EXPECT_FALSE(editor->undoBar->isVisible());
    // Once the bar has gone, undoDelete does nothing, and both cards stay deleted.
    editor->undoDelete(); // too late: nothing
    EXPECT_TRUE(stored(OwnCardKind::Punishment).isEmpty());
    // The deletions survive a relaunch, so nothing was held back waiting for the undo.
    relaunch();
    EXPECT_TRUE(stored(OwnCardKind::Punishment).isEmpty());
}

// ---- keyboard

TEST_F(OwnCardsEditorTest, TabReachesEveryControlAndEscapeOnTheListGoesBack)
{
    ASSERT_TRUE(OwnCards().add(OwnCardKind::Punishment, QStringLiteral("Dance"), false).card);
    OwnCardsViewController *editor = openEditor(OwnCardKind::Punishment);
    QWidget *window = editor->window();
    // Focus and Tab handling only work in an active window; without this, focusWidget could be
    // null and the Tab presses would go nowhere.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    editor->cardTextEdit->setFocus();
    QList<QWidget *> visited;
    // Eight Tab presses are recorded but only the first six are compared, so the chain after the
    // list is not fixed by this test.
    for (int i = 0; i < 8; ++i) {
        visited << window->focusWidget();
        press(window->focusWidget(), Qt::Key_Tab);
    }
    // For a punishment both marker buttons join the chain, side marker before number marker.
    EXPECT_EQ(visited.mid(0, 6), (QList<QWidget *>{editor->cardTextEdit, editor->sideMarkerButton,
                                                   editor->numberMarkerButton, editor->adultSwitch,
                                                   editor->saveButton, editor->cardsList}));
    // Each control in the chain needs a non-empty accessible name; the object name is printed to
    // identify a failing one.
    for (QWidget *control : visited.mid(0, 6))
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();

    // Shift+Return breaks the line, Return saves.
    editor->cardTextEdit->setPlainText(QStringLiteral("Two"));
    editor->cardTextEdit->moveCursor(QTextCursor::End);
    // Shift+Return inserts a line break instead of saving, so the saved text contains "\n".
    press(editor->cardTextEdit, Qt::Key_Return, Qt::ShiftModifier);
    editor->cardTextEdit->insertPlainText(QStringLiteral("lines"));
    press(editor->cardTextEdit, Qt::Key_Return);
    // The new two-line card lists first, ahead of the card that was already there.
    EXPECT_EQ(stored(OwnCardKind::Punishment),
              (QStringList{QStringLiteral("Two\nlines"), QStringLiteral("Dance")}));

    // Return on the list edits the selected card; Escape there goes back to the menu.
    editor->cardsList->setFocus();
    editor->cardsList->setCurrentRow(1);
    // Return on the list opens the selected row, here "Dance" at row 1, for editing.
    press(editor->cardsList, Qt::Key_Return);
    EXPECT_EQ(editor->cardTextEdit->toPlainText(), QStringLiteral("Dance"));
    // The edit is cancelled first, because Escape during an edit only cancels it and would not
    // leave the screen.
    editor->cancelEdit();
    press(editor->cardsList, Qt::Key_Escape);
    // The pop needs pending events to run before the top controller is the menu again.
    settle();
    EXPECT_NE(qobject_cast<MenuViewController *>(navigation()->topViewController()), nullptr);
}

} // namespace
} // namespace vexlo::testing
