#include "CaseFolding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Latin-1 letters folded once through Qt's tables; 0 where a letter does not
// fold to a single character.
const std::array<char16_t, 128> &latin1Folds()
{
    static const std::array<char16_t, 128> folds = [] {
        std::array<char16_t, 128> table {};
        for (char16_t c = 0x80; c < 0x100; ++c) {
            const QString folded = QString(QChar(c)).toCaseFolded();
            table[c - 0x80] = folded.size() == 1 ? char16_t(folded.at(0).unicode()) : 0;
        }
        return table;
    }();
    return folds;
}

} // namespace

// Folding maps each character on its own, so ASCII (four characters at a
// time) and Latin-1 are folded here and only runs of other characters go
// through Qt.
QString CaseFolding::folded(QString text)
{
    constexpr qsizetype kBlock = 16;
    const qsizetype size = text.size();
    if (size == 0)
        return text;
    char16_t *chars = reinterpret_cast<char16_t *>(text.data());
    const auto asciiFolded = [](char16_t c) { return char16_t(c - u'A') < 26u ? char16_t(c + 0x20) : c; };
    const std::array<char16_t, 128> &latin1 = latin1Folds();
    qsizetype i = 0;
    while (i < size) {
        if (size - i >= kBlock) {
            // Four characters at a time in a 64-bit word while all are ASCII:
            // a lane below 0x80 gets bit 7 from +0x3F when >= 'A' and from
            // +0x25 when > 'Z', without carrying into the next lane.
            quint64 words[kBlock / 4];
            std::memcpy(words, chars + i, sizeof words);
            quint64 seen = 0;
            for (quint64 word : words)
                seen |= word;
            if (!(seen & 0xFF80FF80FF80FF80ull)) {
                for (quint64 &word : words) {
                    const quint64 upper = (word + 0x003F003F003F003Full) & ~(word + 0x0025002500250025ull)
                        & 0x0080008000800080ull;
                    word |= upper >> 2;
                }
                std::memcpy(chars + i, words, sizeof words);
                i += kBlock;
                continue;
            }
        }
        const qsizetype blockEnd = std::min(i + kBlock, size);
        while (i < blockEnd) {
            const char16_t c = chars[i];
            if (c < 0x80) {
                chars[i++] = asciiFolded(c);
            } else if (c < 0x100 && latin1[c - 0x80]) {
                chars[i++] = latin1[c - 0x80];
            } else {
                qsizetype end = i + 1;
                while (end < size && chars[end] >= 0x100)
                    ++end;
                const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(chars + i), end - i);
                const QString run = raw.toCaseFolded();
                if (run.size() != end - i) {
                    // A character folds to several: the rest cannot stay in place.
                    return QStringView(chars, i).toString()
                        + QStringView(chars + i, size - i).toString().toCaseFolded();
                }
                if (run.constData() != reinterpret_cast<const QChar *>(chars + i))
                    std::copy_n(reinterpret_cast<const char16_t *>(run.utf16()), end - i, chars + i);
                i = end;
            }
        }
    }
    return text;
}
