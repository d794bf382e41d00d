/*
 * Tests SupportRequestModel, the form behind a support mail. Each case fills category, club and
 * request through the setters, then asks check() for the first problem, body() for the HTML text,
 * or mail() for the message with its photos. check() returns one problem in the form's order:
 * category, then the club for the first two categories, or the request for the third. A prompt
 * left in a field counts as not filled in. reset() brings back the prompts and drops the photos.
 */
#include "TestSandbox.h"

#include "SupportRequestModel.h"

#include <gtest/gtest.h>

namespace {

using SupportRequestModelTest = TestSandbox;
using Problem = SupportRequestModel::Problem;

// The three category titles. The tests treat the first two as needing a club and the third as
// needing a request; kOther is also the mail's subject.
const QString kClubMissing = QStringLiteral("A golf club is missing");
const QString kDataIncorrect = QStringLiteral("Course data is incorrect");
const QString kOther = QStringLiteral("Other request");

TEST_F(SupportRequestModelTest, ChecksRunInTheFormsOrder)
{
    const QString categoryPrompt = QStringLiteral("Choose a category");
    const QString clubPrompt = QStringLiteral("Club and place");
    const QString requestPrompt = QStringLiteral("Type your request here");
    // Each case holds the three field contents and the single problem check() must report for
    // them.
    const struct
    {
        QString category;
        QString club;
        QString request;
        Problem problem;
    } cases[] = {
        // No category, even with a request written.
        { categoryPrompt, clubPrompt, QStringLiteral("Help"), Problem::Category },
        { QString(), QStringLiteral("GC Köln"), QStringLiteral("Help"), Problem::Category },
        // The first two categories need the club, not the request.
        { kClubMissing, clubPrompt, QStringLiteral("Help"), Problem::ClubName },
        { kDataIncorrect, clubPrompt, requestPrompt, Problem::ClubName },
        { kClubMissing, QStringLiteral("GC Köln"), requestPrompt, Problem::None },
        // The third hides the club and needs the request.
        { kOther, clubPrompt, requestPrompt, Problem::Request },
        { kOther, clubPrompt, QStringLiteral("Help"), Problem::None },
    };
    for (const auto &c : cases) {
        // A fresh model for each case, so no earlier setter's value carries over.
        SupportRequestModel model;
        model.setCategory(c.category);
        model.setClubName(c.club);
        model.setRequest(c.request);
        EXPECT_EQ(model.check(), c.problem) << c.category.toStdString() << " " << c.club.toStdString();
    }
    // messageKey gives the text key of the alert shown for each problem. Only the three problems
    // that raise an alert are checked.
    EXPECT_EQ(SupportRequestModel::messageKey(Problem::Category), QStringLiteral("3582-TextAlertForCategory"));
    EXPECT_EQ(SupportRequestModel::messageKey(Problem::ClubName),
        QStringLiteral("3545-TextAlertForClubAndPlaceName"));
    EXPECT_EQ(SupportRequestModel::messageKey(Problem::Request), QStringLiteral("3583-TextAlertForRequest"));
}

TEST_F(SupportRequestModelTest, BlankTextTurnsBackIntoThePrompt)
{
    // Text that is only whitespace (spaces, newline, tab) turns back into the prompt. Any other
    // text is kept as typed, outer spaces included.
    EXPECT_EQ(SupportRequestModel::afterEditing(QStringLiteral(" \n\t "), QStringLiteral("P")), QStringLiteral("P"));
    EXPECT_EQ(SupportRequestModel::afterEditing(QStringLiteral(" x "), QStringLiteral("P")), QStringLiteral(" x "));
}

TEST_F(SupportRequestModelTest, BodyAlwaysHasTheClubLineAndTheCommentOnlyWhenWritten)
{
    SupportRequestModel model;
    model.setCategory(kClubMissing);
    model.setClubName(QStringLiteral("GC Köln"));
    // The device text is appended as given after the club line. With no request set, no Comment
    // line appears.
    EXPECT_EQ(model.body(QStringLiteral("<DEVICE>")),
        QStringLiteral("<br><b>Category:</b> A golf club is missing<br><b>Club and place:</b> GC Köln<DEVICE>"));

    // The club line is written even when the field was hidden and kept its
    // prompt, with an empty value: the prompt is no club.
    model.setCategory(kOther);
    model.setClubName(QStringLiteral("Club and place"));
    model.setRequest(QStringLiteral("The app crashes"));
    // An empty device text adds nothing after the comment.
    EXPECT_EQ(model.body(QString()),
        QStringLiteral("<br><b>Category:</b> Other request<br><b>Club and place:</b> "
                       "<br><b>Comment:</b> The app crashes"));
}

TEST_F(SupportRequestModelTest, MailCarriesThePhotosAsNumberedJpegs)
{
    SupportRequestModel model;
    model.setCategory(kOther);
    model.setRequest(QStringLiteral("Help"));
    for (int i = 0; i < 3; ++i) {
        QImage photo(10 + i, 10, QImage::Format_RGB32);
        photo.fill(Qt::red);
        EXPECT_TRUE(model.addPhoto(photo));
    }
    // After three photos the model refuses more: addPhoto returns false and canAddPhoto reports no
    // room.
    QImage fourth(5, 5, QImage::Format_RGB32);
    EXPECT_FALSE(model.addPhoto(fourth));
    EXPECT_FALSE(model.canAddPhoto());

    const MailMessage mail = model.mail(QStringLiteral("help@pinlore.example"), QStringLiteral("<DEVICE>"));
    EXPECT_EQ(mail.recipients(), QStringList { QStringLiteral("help@pinlore.example") });
    EXPECT_EQ(mail.subject(), kOther);
    EXPECT_TRUE(mail.bodyIsHtml());
    ASSERT_EQ(mail.attachments().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const MailAttachment &attachment = mail.attachments().at(i);
        // Attachments keep the order the photos were added and are numbered from 1. The width 10 +
        // i tells which photo each one holds.
        EXPECT_EQ(attachment.fileName, QStringLiteral("IMG_%1.jpg").arg(i + 1));
        EXPECT_EQ(attachment.mimeType, QStringLiteral("image/jpeg"));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(attachment.data, "JPG"));
        EXPECT_EQ(decoded.width(), 10 + i);
    }

    // reset sets the category back to its prompt, so check() again reports Category first.
    model.reset();
    EXPECT_TRUE(model.photos().isEmpty());
    EXPECT_EQ(model.category(), QStringLiteral("Choose a category"));
    EXPECT_EQ(model.check(), Problem::Category);
}

} // namespace
