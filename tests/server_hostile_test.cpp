// The server executable against hostile or unlucky clients: byte ranges and encodings, slow
// clients, a second server on its port, control characters for the operator's terminal; and a
// server that asks for credentials, reached by the real control with them in its server URL.
#include "support/messageboxes.h"
#include "support/rawclient.h"
#include "support/serverclient.h"
#include "support/serverprocess.h"

#include <membercommentserver.h>

#include <VynMemberComment/MemberComment.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

const std::string kLoadPath = "/MemberComment.asp?Type=1&PersonID=7&MemberID=1001";

class ServerHostileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<ServerProcess> start(const QStringList &arguments = {})
    {
        auto server = std::make_unique<ServerProcess>(
            logPath(), QStringList{"--db", dir.filePath(QStringLiteral("comments.db")), "--seed-demo"} + arguments);
        EXPECT_TRUE(server->ready());
        return server;
    }
    QString logPath() const { return dir.filePath(QStringLiteral("server.log")); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ServerHostileTest, WholeDocumentWhateverTheRequestAsks)
{
    auto server = start();
    ASSERT_TRUE(server->ready());
    auto client = clientFor(server->port());
    const auto plain = client->Get(kLoadPath.c_str(), {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->status, 200);

    // 8 KiB of overlapping ranges once made a reply 2,600 times the document.
    std::string manyRanges = "bytes=0-";
    while (manyRanges.size() < 8000)
        manyRanges += ",0-";
    const struct {
        const char *name;
        httplib::Headers headers;
    } rows[] = {
        {"overlapping ranges", {{"Range", manyRanges}, {"Accept-Encoding", "identity"}}},
        {"one range", {{"Range", "bytes=10-20"}, {"Accept-Encoding", "identity"}}},
        {"a range past the end", {{"Range", "bytes=900000-"}, {"Accept-Encoding", "identity"}}},
        // plain whatever the client accepts: compressing costs more than it saves on a local network
        {"what Qt accepts", {{"Accept-Encoding", "gzip, deflate, br"}}},
        {"ranges with compression accepted", {{"Range", manyRanges}, {"Accept-Encoding", "br"}}},
    };
    for (const auto &row : rows) {
        const auto res = client->Get(kLoadPath.c_str(), row.headers);
        ASSERT_TRUE(res) << row.name;
        EXPECT_EQ(res->status, 200) << row.name;
        EXPECT_FALSE(res->has_header("Content-Encoding")) << row.name;
        EXPECT_TRUE(res->body == plain->body) << row.name;
    }
}

TEST_F(ServerHostileTest, SlowClientsNeitherStopItNorStayForever)
{
    auto server = start({"--request-timeout", "3"});
    ASSERT_TRUE(server->ready());
    // 64 connections, each sending its request one byte every half second: never idle long enough
    // for the pause limit, so only the limit on the whole request ends them.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string request = "GET " + kLoadPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (size_t i = 0; i < request.size() && !done; ++i) {
            for (const auto &connection : slow)
                connection->send(request.substr(i, 1));
            std::this_thread::sleep_for(500ms);
        }
    });

    // A normal client is served meanwhile (the generous timeout only catches a hang).
    auto client = clientFor(server->port());
    client->set_read_timeout(30);
    const auto res = client->Get(kLoadPath.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);

    for (const auto &connection : slow)
        EXPECT_TRUE(connection->closedWithin(20s));
    done = true;
    trickle.join();
}

TEST_F(ServerHostileTest, SecondServerOnItsPortRefusesToStart)
{
    auto server = start();
    ASSERT_TRUE(server->ready());
    QProcess second;
    second.start(QStringLiteral(VMC_SERVER_EXECUTABLE),
                 {"--listen", QStringLiteral("127.0.0.1:%1").arg(server->port()), "--db",
                  dir.filePath(QStringLiteral("other.db"))});
    ASSERT_TRUE(second.waitForFinished(10000)); // still running: it shares the port
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_THAT(second.readAllStandardError().toStdString(), HasSubstr("already in use"));

    // The first one still answers every request.
    auto client = clientFor(server->port());
    for (int i = 0; i < 10; ++i) {
        const auto res = client->Get(kLoadPath.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

TEST_F(ServerHostileTest, LogLinesAreEscapedAndShowTheReplyText)
{
    auto server = start();
    ASSERT_TRUE(server->ready());
    RawClient raw(server->port());
    ASSERT_TRUE(raw.send("GET /\x1B[2J\rX\x9B/MemberComment.asp?Type=1&PersonID=7&MemberID=1001 HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_THAT(raw.readReplyHead(10s), ::testing::StartsWith("HTTP/1.1 200"));
    // The reply to a client that accepts compression is logged as its text.
    const auto res = clientFor(server->port())
                         ->Post("/MemberComment.asp", {{"Accept-Encoding", "br, gzip"}}, "SQL=x",
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);

    // A request is logged once its reply is out.
    std::string text;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         text.find(" 422 ") == std::string::npos && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(10ms)) {
        QFile log(logPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        text = log.readAll().toStdString();
    }
    EXPECT_THAT(text, HasSubstr("GET /\\x1B[2J\\x0DX\\x9B/MemberComment.asp?Type=1&PersonID=7&MemberID=1001 200"));
    EXPECT_THAT(text, HasSubstr("POST /MemberComment.asp 422 Nothing was saved: statement 1 is not a comment"));
    EXPECT_EQ(text.find_first_of("\x1B\r\x9B"), std::string::npos);
}

TEST_F(ServerHostileTest, CredentialsInTheServerUrlReachTheServer)
{
    MemberCommentServer::ServerOptions options;
    options.database = dir.filePath(QStringLiteral("comments.db")).toStdString();
    options.seedDemo = true;
    options.credentials = "clerk:p@ss:w rd";
    MemberCommentServer::Server server(options);
    const int port = server.start();

    auto client = clientFor(port);
    const auto anonymous = client->Get(kLoadPath.c_str());
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    EXPECT_THAT(anonymous->get_header_value("WWW-Authenticate"), ::testing::StartsWith("Basic "));
    client->set_basic_auth("clerk", "wrong");
    const auto wrong = client->Get(kLoadPath.c_str());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);

    // The control loads and saves with the credentials of its server URL.
    const QString base = QStringLiteral("http://clerk:p%40ss%3Aw%20rd@127.0.0.1:%1").arg(port);
    VynMemberComment::MemberComment c;
    c.Mode(true, 1001);
    EXPECT_EQ(countBoxes([&] { c.LoadData(base, 7, 1); }), 0);
    EXPECT_EQ(c.findChild<QTreeView *>(QStringLiteral("lstComments"))->model()->rowCount(), 4);
    c.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    c.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"))->setPlainText(QStringLiteral("Behind a password"));
    c.findChild<QComboBox *>(QStringLiteral("cboCommentGroup"))->setCurrentIndex(0);
    c.findChild<QComboBox *>(QStringLiteral("cboCommentType"))->setCurrentIndex(0);
    EXPECT_EQ(countBoxes([&] { c.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click(); }), 0);
    const SeenBox saved = pressOnNextBox(QMessageBox::Ok, [&] { c.ReadData(); });
    EXPECT_EQ(saved.text, QStringLiteral("Saved 1 new and 0 changed comment(s)."));

    // With a wrong password the load fails.
    VynMemberComment::MemberComment other;
    other.Mode(true, 1001);
    const SeenBox failed = pressOnNextBox(
        QMessageBox::Ok, [&] { other.LoadData(QStringLiteral("http://clerk:wrong@127.0.0.1:%1").arg(port), 7, 1); });
    EXPECT_EQ(failed.title, QStringLiteral("ERROR"));
}
