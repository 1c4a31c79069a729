/*
 * Keeps the player's cards and the ticks of their two own packs in the main context of a
 * `CoreDataManager`, cleaning and checking text, giving each kind its own ids, and saving each
 * change at once. Every save goes through `saveAndKeep`, which after a successful save rewrites
 * the mirror file with all cards and ticks; `storeOpened` either rebuilds the store from that file
 * or refreshes it. Imports run in two steps: `planImport` drops cards already present by kind and
 * normalised text, then `importCards` inserts the rest and saves them together. When a save fails,
 * `add` and `importCards` mark their inserted cards deleted and `update` puts the old values back.
 */
#include "content/OwnCards.h"

#include "content/CoreDataManager.h"
#include "content/OwnPack.h"
#include "content/OwnPunish.h"
#include "content/OwnText.h"
#include "core/Logging.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace vexlo {
namespace {

// Statements are `OwnText` rows; any other kind is an `OwnPunish` row.
const EntityDescription &entityOf(OwnCardKind kind)
{
    return kind == OwnCardKind::Statement ? OwnText::entityDescription()
                                          : OwnPunish::entityDescription();
}

qint32 packIdOf(OwnCardKind kind)
{
    return kind == OwnCardKind::Statement ? OwnPack::statementPackId : OwnPack::punishmentPackId;
}

// The kind name prefixes the normalised text, so the same text as a statement and as a punishment
// are not duplicates.
QString duplicateKey(OwnCardKind kind, const QString &text)
{
    return CardFile::kindName(kind) + u':' + normalizedCardText(text);
}

// Blankness is checked first; text over `maxTextLength`, or refused by a given `fits`, is too
// long. An empty `fits` skips that layout check.
CardFileError checkText(OwnCardKind kind, const QString &text, const CardFitCheck &fits)
{
    if (isBlankCardText(text))
        return CardFileError::BlankCard;
    if (text.size() > CardFile::maxTextLength || (fits && !fits(kind, text)))
        return CardFileError::CardTooLong;
    return CardFileError::None;
}

// The creation time is left unset when the card's time is invalid, so a restore or import later
// fills it in.
CardFileCard snapshot(const OwnCardEntity &card)
{
    CardFileCard data;
    data.kind = card.kind();
    data.text = card.text();
    data.adult = card.isAdult();
    if (card.created_at().isValid())
        data.created = card.created_at();
    data.showCount = card.show_count();
    data.id = card.ownId();
    return data;
}

} // namespace

OwnCards::OwnCards(CoreDataManager &manager) : manager(manager) {}

OwnCards::OwnCards() : OwnCards(CoreDataManager::shared()) {}

QString OwnCards::mirrorFilePath() const
{
    return QDir(manager.applicationDocumentsDirectory()).filePath(QLatin1String(mirrorFileName));
}

// Fetched cards marked deleted are left out. The sort compares the stored ISO texts in descending
// order, so a later time comes first; an empty text compares below any time, so cards of unknown
// time go last.
std::vector<OwnCardEntity *> OwnCards::cards(OwnCardKind kind)
{
    FetchResult<OwnCardEntity> result =
        manager.mainContext().fetch<OwnCardEntity>({entityOf(kind).name, {}, {}});
    std::vector<OwnCardEntity *> list;
    for (OwnCardEntity *card : result.objects)
        if (!card->isDeleted())
            list.push_back(card);
    // Cards written in the same millisecond (an import) keep the order of their ids.
    std::stable_sort(list.begin(), list.end(), [](const OwnCardEntity *a, const OwnCardEntity *b) {
        const int byTime = a->createdAtText().compare(b->createdAtText());
        if (byTime != 0)
            return byTime > 0;
        return a->ownId() > b->ownId();
    });
    return list;
}

// Counts every fetched card, without skipping deleted ones as `cards` does; with no cards the
// first id is 1.
qint32 OwnCards::nextId(OwnCardKind kind)
{
    qint32 highest = 0;
    FetchResult<OwnCardEntity> result =
        manager.mainContext().fetch<OwnCardEntity>({entityOf(kind).name, {}, {}});
    for (const OwnCardEntity *card : result.objects)
        highest = std::max(highest, card->ownId());
    return highest + 1;
}

// Only creates the object and sets the kind's pack; nothing is saved here.
OwnCardEntity *OwnCards::insert(OwnCardKind kind)
{
    ManagedObjectContext &context = manager.mainContext();
    OwnCardEntity *card = kind == OwnCardKind::Statement
                              ? static_cast<OwnCardEntity *>(OwnText::create(context))
                              : static_cast<OwnCardEntity *>(OwnPunish::create(context));
    card->setPack_id(packIdOf(kind));
    return card;
}

// Text is cleaned before the check so the card keeps exactly the text that passed it.
OwnCardChange OwnCards::add(OwnCardKind kind, const QString &text, bool adult,
                            const CardFitCheck &fits, qint32 showCount)
{
    const QString cleaned = cleanCardText(text);
    if (const CardFileError error = checkText(kind, cleaned, fits); error != CardFileError::None)
        return {nullptr, error};
    const qint32 id = nextId(kind);
    OwnCardEntity *card = insert(kind);
    card->setOwnId(id);
    card->setText(cleaned);
    card->setAdult(adult);
    card->setCreated_at(QDateTime::currentDateTimeUtc());
    // A negative starting count is clamped to 0.
    card->setShow_count(std::max<qint32>(0, showCount));
    // An unsaved card is marked deleted so `cards` no longer lists it.
    if (!saveAndKeep()) {
        manager.mainContext().deleteObject(card);
        return {nullptr, CardFileError::WriteFailed};
    }
    return {card, CardFileError::None};
}

CardFileError OwnCards::update(OwnCardEntity *card, const QString &text, bool adult,
                               const CardFitCheck &fits)
{
    // A missing or deleted card is reported as a failed write.
    if (!card || card->isDeleted())
        return CardFileError::WriteFailed;
    const QString cleaned = cleanCardText(text);
    if (const CardFileError error = checkText(card->kind(), cleaned, fits);
        error != CardFileError::None)
        return error;
    // The previous text and mark are kept so a failed save leaves the card showing what it held
    // before the call.
    const QString oldText = card->text();
    const bool oldAdult = card->isAdult();
    card->setText(cleaned);
    card->setAdult(adult);
    if (!saveAndKeep()) {
        card->setText(oldText);
        card->setAdult(oldAdult);
        return CardFileError::WriteFailed;
    }
    return CardFileError::None;
}

std::optional<CardFileCard> OwnCards::remove(OwnCardEntity *card)
{
    if (!card || card->isDeleted())
        return std::nullopt;
    // Taken before deleting, so id, time and count are still there for `restore`.
    CardFileCard data = snapshot(*card);
    manager.mainContext().deleteObject(card);
    // A deletion that could not be saved stays pending and goes with the next save.
    saveAndKeep();
    return data;
}

OwnCardEntity *OwnCards::restore(const CardFileCard &data)
{
    // Its id back, unless a card written since has taken it.
    qint32 id = data.id.value_or(0);
    // Only live cards are checked: if a card written since holds the old id, say 5, the id drops
    // to 0 and the card takes `nextId` instead.
    for (const OwnCardEntity *other : cards(data.kind))
        if (other->ownId() == id)
            id = 0;
    OwnCardEntity *card = insert(data.kind);
    card->setOwnId(id > 0 ? id : nextId(data.kind));
    card->setText(data.text);
    card->setAdult(data.adult);
    // A card with no known time gets the current one, which sorts it first.
    card->setCreated_at(data.created.value_or(QDateTime::currentDateTimeUtc()));
    card->setShow_count(data.showCount.value_or(0));
    saveAndKeep();
    return card;
}

bool OwnCards::isSelected(OwnCardKind kind)
{
    // The first pack of the kind not marked deleted decides; with none, the pack is not ticked.
    FetchResult<OwnPack> packs = manager.mainContext().fetch<OwnPack>(
        {OwnPack::entityDescription().name,
         Predicate::equals(QStringLiteral("own_pack_id"), packIdOf(kind)),
         {}});
    for (const OwnPack *pack : packs.objects)
        if (!pack->isDeleted())
            return pack->is_select();
    return false;
}

bool OwnCards::setSelected(OwnCardKind kind, bool selected)
{
    ManagedObjectContext &context = manager.mainContext();
    FetchResult<OwnPack> packs =
        context.fetch<OwnPack>({OwnPack::entityDescription().name,
                                Predicate::equals(QStringLiteral("own_pack_id"), packIdOf(kind)),
                                {}});
    // The first fetched pack is reused; a pack of that kind is created only when the fetch returns
    // none.
    OwnPack *pack = packs.objects.empty() ? nullptr : packs.objects.front();
    if (!pack) {
        pack = OwnPack::create(context);
        pack->setOwn_pack_id(packIdOf(kind));
    }
    pack->setIs_select(selected);
    return saveAndKeep();
}

OwnCardImportPlan OwnCards::planImport(const CardFileContents &contents)
{
    // Existing cards of both kinds seed the set, so a duplicate of either kind is counted as
    // already there.
    QSet<QString> known;
    for (OwnCardKind kind : {OwnCardKind::Statement, OwnCardKind::Punishment})
        for (const OwnCardEntity *card : cards(kind))
            known.insert(duplicateKey(kind, card->text()));
    OwnCardImportPlan plan;
    for (const CardFileCard &card : contents.cards) {
        const QString key = duplicateKey(card.kind, card.text);
        if (known.contains(key)) {
            ++plan.alreadyThere;
            continue;
        }
        known.insert(key); // the same card twice in one file is added once
        CardFileCard added;
        added.kind = card.kind;
        // The key uses the file's raw text, normalised, while the planned card carries the cleaned
        // text it will be stored with.
        added.text = cleanCardText(card.text);
        added.adult = card.adult;
        plan.newCards.push_back(std::move(added));
    }
    return plan;
}

OwnCardImportResult OwnCards::importCards(const CardFileContents &contents,
                                          const StartingCount &startingCount)
{
    OwnCardImportResult result;
    // A file without cards is refused before any fetch.
    if (contents.cards.empty()) {
        result.problem = {CardFileError::NoCards, 0, QStringLiteral("no cards")};
        return result;
    }
    const OwnCardImportPlan plan = planImport(contents);
    result.alreadyThere = plan.alreadyThere;
    // When every card is already there, nothing is saved and no problem is reported.
    if (plan.newCards.empty())
        return result;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Slot 0 is for statements, 1 for punishments; each new card takes its slot's id and
    // increments it, so with statements up to 7 two new ones get 8 and 9.
    qint32 ids[2] = {nextId(OwnCardKind::Statement), nextId(OwnCardKind::Punishment)};
    // Taken before the new cards are in, where their own counts would be the lowest.
    const auto startOf = [&startingCount](OwnCardKind kind) {
        return startingCount ? std::max<qint32>(0, startingCount(kind)) : 0;
    };
    const qint32 starts[2] = {startOf(OwnCardKind::Statement), startOf(OwnCardKind::Punishment)};
    std::vector<OwnCardEntity *> inserted;
    inserted.reserve(plan.newCards.size());
    for (const CardFileCard &data : plan.newCards) {
        // A card file has been checked, text and all; the text is taken as it is kept.
        if (checkText(data.kind, data.text, {}) != CardFileError::None)
            continue;
        OwnCardEntity *card = insert(data.kind);
        card->setOwnId(ids[data.kind == OwnCardKind::Statement ? 0 : 1]++);
        card->setText(data.text);
        card->setAdult(data.adult);
        // All imported cards share one time, so among them the newest-first order falls back to
        // ids and the file's last card comes first.
        card->setCreated_at(now);
        card->setShow_count(starts[data.kind == OwnCardKind::Statement ? 0 : 1]);
        inserted.push_back(card);
    }
    // On failure every inserted card is marked deleted and `added` stays 0.
    if (!saveAndKeep()) {
        for (OwnCardEntity *card : inserted)
            manager.mainContext().deleteObject(card);
        result.problem = {CardFileError::WriteFailed, 0,
                          QStringLiteral("the store could not save")};
        return result;
    }
    result.added = int(inserted.size());
    return result;
}

CardFileContents OwnCards::exportContents(std::optional<OwnCardKind> kind)
{
    CardFileContents contents;
    for (OwnCardKind k : {OwnCardKind::Statement, OwnCardKind::Punishment}) {
        if (kind && *kind != k)
            continue;
        std::vector<OwnCardEntity *> list = cards(k);
        // `cards` is newest first; reversing gives the oldest first.
        std::reverse(list.begin(), list.end());
        for (const OwnCardEntity *card : list)
            contents.cards.push_back(snapshot(*card));
    }
    return contents;
}

CardFileProblem OwnCards::exportToFile(const QString &path, std::optional<OwnCardKind> kind)
{
    return CardFile::writeFile(path, exportContents(kind));
}

CardFileContents OwnCards::keptContents()
{
    // The kept file is the export of both kinds plus both ticks.
    CardFileContents contents = exportContents();
    contents.statementsSelected = isSelected(OwnCardKind::Statement);
    contents.punishmentsSelected = isSelected(OwnCardKind::Punishment);
    return contents;
}

bool OwnCards::saveAndKeep()
{
    // The mirror is written only after a successful save, so it never holds a change the store
    // does not have.
    if (!manager.saveContext())
        return false;
    writeMirror();
    return true;
}

void OwnCards::writeMirror()
{
    const QString path = mirrorFilePath();
    const QByteArray bytes = CardFile::write(keptContents(), true);
    QFile current(path);
    // Equal sizes are checked before reading, and identical bytes skip the write, so an unchanged
    // set of cards leaves the file alone.
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() &&
        current.readAll() == bytes)
        return;
    current.close();
    // A failed write is only logged; the next call compares again and rewrites the file.
    if (const CardFileProblem problem = CardFile::writeFile(path, bytes))
        qCWarning(lcContent).noquote() << "The player's own cards could not be copied to" << path << ":"
                             << problem.details << "- they are copied again with the next change";
}

void OwnCards::restoreFromMirror()
{
    const QString path = mirrorFilePath();
    if (!QFile::exists(path))
        return;
    // An unreadable file is renamed with a UTC timestamp suffix and nothing is restored, so the
    // next mirror write does not overwrite it.
    const CardFileReadResult kept = CardFile::readFile(path, {}, CardFile::keptLimits);
    if (kept.problem) {
        // Kept for inspection, out of the way of the next copy.
        const QString aside =
            path + QLatin1String(".damaged-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        QFile::rename(path, aside);
        qCWarning(lcContent).noquote() << "The copy of the player's own cards" << path << "cannot be read ("
                             << kept.problem.details << "); it was moved to" << aside;
        return;
    }
    for (const CardFileCard &data : kept.contents.cards) {
        OwnCardEntity *card = insert(data.kind);
        // A card without an id gets 0 for now and is numbered below.
        card->setOwnId(data.id.value_or(0));
        card->setText(data.text);
        card->setAdult(data.adult);
        card->setCreated_at(data.created.value_or(QDateTime::currentDateTimeUtc()));
        card->setShow_count(data.showCount.value_or(0));
    }
    // Cards without an id (a file written by hand) get one after the highest.
    for (OwnCardKind kind : {OwnCardKind::Statement, OwnCardKind::Punishment}) {
        // Zero ids are numbered after the highest: with ids 3, 0 and 0 the two get 4 and 5.
        qint32 next = nextId(kind);
        for (OwnCardEntity *card : cards(kind))
            if (card->ownId() == 0)
                card->setOwnId(next++);
    }
    ManagedObjectContext &context = manager.mainContext();
    for (auto [kind, selected] :
         {std::pair(OwnCardKind::Statement, kept.contents.statementsSelected),
          std::pair(OwnCardKind::Punishment, kept.contents.punishmentsSelected)}) {
        // A tick absent from the file creates no pack, so that pack stays unticked.
        if (!selected)
            continue;
        OwnPack *pack = OwnPack::create(context);
        pack->setOwn_pack_id(packIdOf(kind));
        pack->setIs_select(*selected);
    }
    // Nothing is logged when the save fails, and the mirror is not rewritten here.
    if (manager.saveContext())
        qCWarning(lcContent).noquote() << "The player's own cards were brought back from" << path << ":"
                             << kept.contents.cards.size() << "cards";
}

void OwnCards::storeOpened(bool storeLost)
{
    if (storeLost) {
        restoreFromMirror();
        return;
    }
    // A player who never wrote a card gets no file.
    if (!QFile::exists(mirrorFilePath()) && cards(OwnCardKind::Statement).empty() &&
        cards(OwnCardKind::Punishment).empty() && !isSelected(OwnCardKind::Statement) &&
        !isSelected(OwnCardKind::Punishment))
        return;
    // When the file already matches, `writeMirror` leaves it untouched.
    writeMirror();
}

} // namespace vexlo
