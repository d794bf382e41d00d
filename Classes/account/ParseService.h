#pragma once

#include "ParseClient.h"
#include "ParseError.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QJsonArray>

#include <atomic>
#include <functional>
#include <memory>

// The app's one way to the account backend: sign-up, log-in and log-out, the
// e-mail availability check, the e-mail change, password-reset mails and the
// user's country and language. Every address is lower-cased before it leaves
// the app. The live account and the second (help texts) account are two
// clients of their own, so selecting the second account for a query never
// sends anybody's log-in or data to it.
//
// Threads: the operations are called on the main thread and call back on the
// main thread (through MainQueue); their network work runs on the
// application's executor and holds the clients, not the service, which
// stops that work when it goes. setParseApplicationIdAndClientKey and the
// client accessors may be used from any thread.
class ParseService
{
public:
    using ResultBlock = std::function<void(bool success, const ParseError &error)>;
    // `error` is set when the question could not be answered (no
    // connection, no answer); the flag is then NO.
    using FlagBlock = std::function<void(bool flag, const ParseError &error)>;

    static ParseService &sharedInstance();

    ParseService();
    ~ParseService();

    void signUpWithUser(const QString &address, const QString &password, ResultBlock block);
    void logInUser(const QString &address, const QString &password, ResultBlock block);
    // Forgets the session at once; ending it on the server runs in the background.
    void logout();
    // YES when the backend shows a user with the address. The backend only
    // shows a session its own record, so for anyone else's address this
    // answers NO and the e-mail change learns of it from the save. A failed
    // request answers NO with its error, never a plain NO.
    void checkUserAvailaleOrNot(const QString &address, FlagBlock block);
    // Proves the password by logging in as the stored user, then changes user
    // name and e-mail. The error tells a taken address (202, 203) from the rest.
    void updateUser(const QString &newAddress, const QString &password, ResultBlock block);
    void resetPasswordForID(const QString &address, ResultBlock block);
    void updateUserCountryAndLanguageForUser(const QString &userId, ResultBlock block);

    // The hotels near a club, from the hotel list (HotelList), which is no
    // backend call. Both answer on the main thread. A list that could not be
    // read answers NO (none) with its error; a list without entries answers
    // NO (none) without one; a list without the club's hotels NO (an empty
    // record). Main thread only.
    using HotelsBlock = std::function<void(const ZRDataItem::Ptr &hotels, const ParseError &error)>;
    void checkAvailalbeHotelsForClub(const QString &clubId, FlagBlock block);
    // The club's hotels in the list's order ("sort_order").
    void fetchClubHotelsForClub(const QString &clubId, HotelsBlock block);
    static ZRDataItem::Ptr parseClubHotelsDataList(const QJsonArray &entries);

    bool isTarnwickAccount() const;
    void setIsTarnwickAccount(bool live);
    // Configures the selected account's client from the settings: the live
    // client with YES, the second account's client with NO.
    void setParseApplicationIdAndClientKey();

    // The live account's client (every account operation).
    ParseClient &client() { return *m_live; }
    // The same, for work that may outlive the service.
    std::shared_ptr<ParseClient> sharedClient() const { return m_live; }
    // The second account's client (help texts).
    ParseClient &contentClient() { return *m_content; }
    // The client of the account selected last.
    ParseClient &activeClient();

    // Blocks until no background work of the service is left (tests, exit).
    void waitForDone();

private:
    // Fields from the device: "sCountryName" and "sLanguageCode", each only
    // when the device has a value.
    static QJsonObject deviceFields();
    // Runs `work` with the live client on the executor.
    void runInBackground(std::function<void(ParseClient &live)> work);

    const std::shared_ptr<ParseClient> m_live = std::make_shared<ParseClient>(true);
    const std::shared_ptr<ParseClient> m_content = std::make_shared<ParseClient>(false);
    std::atomic<bool> m_isTarnwickAccount { false };
    // Work not yet ended (shared with the work itself).
    const std::shared_ptr<std::atomic<int>> m_pending = std::make_shared<std::atomic<int>>(0);
    StopSource m_work;
};
