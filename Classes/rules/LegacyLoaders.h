#pragma once

#include "LegacyRecords.h"
#include "ZRXmlParser.h"

#include <optional>

// The readers of the four legacy XML content files. Each parses one package
// file (name without ".xml") when made; a file that is missing or cannot be
// parsed gives no records (the XML reader logs why).
// Each reader is used on one thread.

class LocationLoaderBase : public ZRXmlParser
{
public:
    explicit LocationLoaderBase(const QString &fileInBundle);
    const std::vector<LocationBase> &locations() const { return m_locations; }

    // The RGB value of hexadecimal digits, alpha 1; black for no text.
    static QColor colorFromHexRGB(const QString &hex);

protected:
    void startOfElement(const QString &name, const Attributes &attributes, const QString &) override;
    void endOfElement(const QString &name) override;

private:
    std::vector<LocationBase> m_locations;
};

class SubtitleLoader : public ZRXmlParser
{
public:
    explicit SubtitleLoader(const QString &fileInBundle);
    const std::vector<SubtitleBase> &subtitles() const { return m_subtitles; }

protected:
    void startOfElement(const QString &name, const Attributes &, const QString &) override;
    void endOfElement(const QString &name) override;

private:
    std::vector<SubtitleBase> m_subtitles;
};

class BookItemLoader : public ZRXmlParser
{
public:
    // isRules: the rules module's file, where a small picture also ends with
    // its description and a big one with its interval.
    BookItemLoader(const QString &fileInBundle, bool isRules);
    const std::vector<BookItemBase> &bookItems() const { return m_bookItems; }

protected:
    void startOfElement(const QString &name, const Attributes &attributes, const QString &) override;
    void endOfElement(const QString &name) override;

private:
    std::vector<BookItemImage> *pictureList(const QString &filenameElement);
    void endPicture() { m_picture = nullptr; }

    bool m_isRules = false;
    std::vector<BookItemBase> m_bookItems;
    // The picture that later fields fill, until it ends.
    BookItemImage *m_picture = nullptr;
};

class ReliefLoader : public ZRXmlParser
{
public:
    explicit ReliefLoader(const QString &fileInBundle);
    const std::vector<ReliefItem> &horizontals() const { return m_horizontals; }
    const std::vector<ReliefItem> &verticals() const { return m_verticals; }

    // The first combination of the first vertical with that id whose
    // horizontal is the second id.
    std::optional<CombinationBase> combination(qint64 vertical, qint64 horizontal) const;

protected:
    void startOfElement(const QString &name, const Attributes &attributes, const QString &) override;
    void endOfElement(const QString &name) override;

private:
    std::vector<ReliefItem> m_horizontals;
    std::vector<ReliefItem> m_verticals;
    ReliefItem *m_axisItem = nullptr;
    // The combination being read and the verticals it was added to: fields
    // that follow its <vertical> still change those copies.
    CombinationBase m_combination;
    bool m_inCombination = false;
    std::vector<std::pair<size_t, size_t>> m_placed;
};
