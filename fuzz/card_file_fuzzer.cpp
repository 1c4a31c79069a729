// The card file reader: the input is read as a friend's `.vexlo-cards` file is. A file it
// takes must hold only what the rules allow (within the limits, every text cleaned, not
// blank and fitting), and what it gives, written as the game writes its own copy, must read
// back the same: otherwise a card would change or go between the store and its copy.

#include "content/CardFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vexlo;

namespace {

[[noreturn]] void fail(const char *what, std::size_t card)
{
    std::fprintf(stderr, "card_file_fuzzer: %s (card %zu)\n", what, card + 1);
    std::abort();
}

bool sameCard(const CardFileCard &a, const CardFileCard &b)
{
    return a.kind == b.kind && a.text == b.text && a.adult == b.adult && a.created == b.created &&
           a.showCount == b.showCount && a.id == b.id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Stands in for the card view's measure: short enough texts fit.
    const CardFitCheck fits = [](OwnCardKind, const QString &text) { return text.size() <= 300; };
    const CardFileReadResult result = CardFile::read(bytes, fits);
    if (result.problem) {
        if (!result.contents.cards.empty())
            fail("a refused file gave cards", 0);
        if (result.problem.messageKey().isEmpty())
            fail("a refusal without a message", 0);
        return 0;
    }
    const std::vector<CardFileCard> &cards = result.contents.cards;
    if (cards.size() > size_t(CardFile::maxCards))
        fail("more cards than allowed", cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const QString &text = cards[i].text;
        if (isBlankCardText(text))
            fail("a blank card was taken", i);
        if (text.size() > 300)
            fail("a card that does not fit was taken", i);
        if (cleanCardText(text) != text)
            fail("a card's text is not kept cleaned", i);
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control && c != u'\n')
                fail("a control character was kept", i);
    }

    const QByteArray written = CardFile::write(result.contents, true);
    const CardFileReadResult again = CardFile::read(written, fits, CardFile::keptLimits);
    if (again.problem)
        fail("what was written does not read back", 0);
    if (again.contents.cards.size() != cards.size())
        fail("cards are lost when written", cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (!sameCard(again.contents.cards[i], cards[i]))
            fail("a card changes when written and read again", i);
    if (again.contents.statementsSelected != result.contents.statementsSelected ||
        again.contents.punishmentsSelected != result.contents.punishmentsSelected)
        fail("a pack's tick changes when written and read again", 0);
    return 0;
}
