#pragma once

// What a screen shows in words, and which of it is left in English when the
// app speaks another language:
//     EXPECT_EQ(ShownTexts::untranslated(ShownTexts::of(window), "de"), QStringList());
// A shown text counts as untranslated when it is (or, for a text with
// placeholders, matches) an English table entry whose entry in the language
// differs or is missing, and no entry of the language gives it too. Header
// only: any test program with Qt Widgets can include it.

#include "Button.h"
#include "Sandbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace ShownTexts {

// The texts of the visible labels and buttons under root.
inline QStringList of(const QWidget *root)
{
    QStringList texts;
    const auto add = [&](const QString &text) {
        if (!text.trimmed().isEmpty())
            texts.append(text);
    };
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            add(label->text());
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root))
            continue;
        add(button->text());
        if (const auto *own = qobject_cast<const Button *>(button))
            add(own->title());
    }
    return texts;
}

// Every packaged table entry of a language: <language>.json and the
// modules' tables in <language>/.
inline QHash<QString, QString> table(const QString &language)
{
    QHash<QString, QString> entries;
    const QDir folder(Sandbox::resources() + QStringLiteral("/Localization"));
    QStringList files { folder.filePath(language + QStringLiteral(".json")) };
    const QDir modules(folder.filePath(language));
    for (const QString &name : modules.entryList({ QStringLiteral("*.json") }, QDir::Files))
        files.append(modules.filePath(name));
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.insert(it.key(), it.value().toString());
    }
    return entries;
}

inline QStringList untranslated(const QStringList &shown, const QString &language)
{
    const QHash<QString, QString> english = table(QStringLiteral("en"));
    const QHash<QString, QString> other = table(language);
    QSet<QString> own;
    for (const QString &text : other)
        own.insert(text);
    static const QRegularExpression placeholder(QStringLiteral("%(@|\\d|ld|d|s)"));
    QList<QRegularExpression> patterns;
    QSet<QString> plain;
    for (auto it = english.begin(); it != english.end(); ++it) {
        const QString &text = it.value();
        if (text.isEmpty() || other.value(it.key()) == text || own.contains(text))
            continue;
        if (!text.contains(placeholder)) {
            plain.insert(text);
            continue;
        }
        // Only texts with enough words of their own around the placeholders.
        if (QString(text).remove(placeholder).trimmed().size() < 4)
            continue;
        QString pattern;
        qsizetype from = 0;
        for (auto match = placeholder.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            pattern += QRegularExpression::escape(text.mid(from, m.capturedStart() - from)) + QStringLiteral(".*");
            from = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(text.mid(from));
        patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    }
    QStringList found;
    for (const QString &text : shown) {
        bool english = plain.contains(text);
        for (qsizetype i = 0; !english && i < patterns.size(); ++i)
            english = patterns[i].match(text).hasMatch();
        if (english)
            found.append(text);
    }
    return found;
}

} // namespace ShownTexts
