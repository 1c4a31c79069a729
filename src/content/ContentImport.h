#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace vexlo {

class ManagedObjectContext;

// One element of a content file's top-level array, as the import reads it. An integer is
// present only when the JSON value is a string holding a decimal number within 32 bits
// (see `contentInteger`); a string only when the value is a JSON string. An element that is
// not an object has nothing present.
struct ContentElement
{
    std::optional<qint32> id;
    std::optional<qint32> level;
    std::optional<qint32> packId;     // "pack_id"
    std::optional<qint32> categoryId; // "category_id"
    std::optional<QString> name;
    std::optional<QString> img;
    std::optional<QString> locale;
    std::optional<QString> text;
};

using ContentElements = std::vector<ContentElement>;

// An optional "+" or "-" and at least one decimal digit, nothing else, within the signed
// 32-bit range (leading zeros allowed); nothing for any other text.
std::optional<qint32> contentInteger(std::string_view text);

// The elements of the bundle resource "name.json", in file order; nothing when the file is
// missing, unreadable, not UTF-8 JSON, or its top level is not an array.
std::optional<ContentElements> readContentFile(const QString &name);
// The elements of a content file's bytes, read as `readContentFile` reads the file.
std::optional<ContentElements> parseContentElements(std::string_view contents);

// One pack row per element, inserted into the context: the id (0 when missing), and the
// display name and content language from the "name" key, e.g. sex_ru.
template <class Pack>
void importPacks(ManagedObjectContext &context, const ContentElements &elements,
                 void (Pack::*setId)(qint32));
// One card row per element, inserted into the context: the integers (-1 when missing) and
// the strings (absent when missing).
template <class Card>
void importCards(ManagedObjectContext &context, const ContentElements &elements,
                 void (Card::*setId)(qint32));

// At every launch but the first: when the running version's content has not been loaded
// (its marker is absent or not true, and the store does not name this version as the one it
// holds), or this run's store was reset, wipes the four entities and imports the content
// again, all in one save, then sets the marker. A store that names this version while the
// marker is missing is kept, and the marker set again. The
// marker is set only when that save succeeded, so a failed reload is retried at the next
// launch. Returns true when the content was reloaded and saved.
bool updateContentIfVersionChanged();
// Sets the running version's marker (nothing when the bundle names no version). The first
// launch calls it after `CoreDataManager::importContent` succeeded.
void markContentVersion();

} // namespace vexlo
