// The page against requests other than the control's: other paths, methods, queries and forms,
// web pages, missing credentials, byte ranges, bodies over the limit, slow clients, a second
// server on its port, control characters for the operator's terminal. Each is refused or
// answered plainly, nothing is saved, and other clients are still served.
#include "support/backends.h"
#include "support/messageboxes.h"
#include "support/rawclient.h"
#include "support/serverclient.h"
#include "support/serverprocess.h"
#include "support/wireforms.h"

#include <membercommentserver.h>

#include <VynMemberComment/MemberComment.h>

#include <QFile>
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
using ::testing::StartsWith;

namespace {

const std::string kLoadPath = "/MemberComment.asp?Type=1&PersonID=7&MemberID=1001";
const std::string kPage = "/MemberComment.asp";
const std::string kForm = "application/x-www-form-urlencoded";
constexpr size_t kLimit = 16 * 1024 * 1024;

class ServerHostileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db.ready()); }

    // The page in this process on the test's SQLite database; returns its port.
    int serve(MemberCommentServer::ServerOptions options = {})
    {
        options.database = db.address();
        options.seedDemo = true;
        server = std::make_unique<MemberCommentServer::Server>(options);
        return server->start();
    }

    std::string load(int port)
    {
        const auto res = clientFor(port)->Get(kLoadPath.c_str());
        return res ? std::to_string(res->status) + " " + res->body : std::string("no reply");
    }

    TestDatabase db{Backend::SQLite};
    std::unique_ptr<MemberCommentServer::Server> server;
};

} // namespace

TEST_F(ServerHostileTest, RequestsOtherThanTheControlsAreRefused)
{
    const int port = serve();
    const std::string plain = load(port).substr(4);
    const std::string batch = WireForms::formBody(WireForms::kBothComments);
    const httplib::Headers form{{"Content-Type", kForm}};
    const httplib::Headers formWithParameters{{"Content-Type", " Application/X-WWW-Form-Urlencoded ; charset=utf-8"}};
    // 8 KiB of overlapping ranges once made a reply 2,600 times the document.
    std::string ranges = "bytes=0-";
    while (ranges.size() < 8000)
        ranges += ",0-";
    const struct {
        const char *method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
        std::string says; // how the reply's text starts; the whole document when it is one
    } rows[] = {
        // only the page, under any path, and only whole: compressing costs more than it saves on a
        // local network
        {"GET", "/Other.asp?Type=1&PersonID=7&MemberID=1001", {}, "", 404, "Not found: "},
        {"POST", "/MemberComment.asp/x", form, batch, 404, "Not found: "},
        {"HEAD", "/any/where" + kLoadPath, {}, "", 200, ""},
        {"GET", kLoadPath, {{"Range", ranges}, {"Accept-Encoding", "identity"}}, "", 200, plain},
        {"GET", kLoadPath, {{"Range", "bytes=10-20"}}, "", 200, plain},
        {"GET", kLoadPath, {{"Range", "bytes=900000-"}}, "", 200, plain},
        {"GET", kLoadPath, {{"Range", ranges}, {"Accept-Encoding", "gzip, deflate, br"}}, "", 200, plain},
        {"GET", "/MemberComment.asp?Type=-32768&PersonID=32767&MemberID=-2147483648", {}, "", 200, "<?xml"},
        // only GET, HEAD and POST
        {"PUT", kLoadPath, form, batch, 405, "MemberComment.asp answers GET"},
        {"DELETE", kLoadPath, {}, "", 405, "MemberComment.asp answers GET"},
        // nothing a web page sends: the control names no Origin, and posts a form
        {"GET", kLoadPath, {{"Origin", "http://intranet.example"}}, "", 403, "Refused: "},
        {"POST", kPage, {{"Content-Type", kForm}, {"Origin", "null"}}, batch, 403, "Refused: "},
        {"POST", kPage, {{"Content-Type", "multipart/form-data; boundary=x"}}, batch, 415, "Nothing was saved: send"},
        {"POST", kPage, {}, batch, 415, "Nothing was saved: send the form as application/x-www-form-urlencoded."},
        {"POST", kPage, formWithParameters, "SQL=x", 422, "Nothing was saved: statement 1 is not"},
        // forms that are not the control's
        {"POST", kPage, form, "", 400, "Nothing was saved: the form has no field SQL."},
        {"POST", kPage, form, "sql=x&Other=1&SQLX=1&XSQL=2&=SQL&SQL%3Dx", 400, "Nothing was saved: the form has no"},
        {"POST", kPage, form, "SQL=%ZZ", 400, "Nothing was saved: the form is not form-URL-encoded text in CP1252."},
        {"POST", kPage, form, batch + "&SQL=x", 400, "Nothing was saved: the form holds the field SQL more than once."},
    };
    auto client = clientFor(port);
    for (const auto &row : rows) {
        httplib::Request req;
        req.method = row.method;
        req.path = row.path;
        req.headers = row.headers;
        req.body = row.body;
        const auto res = client->send(req);
        ASSERT_TRUE(res) << row.method << " " << row.path;
        EXPECT_EQ(res->status, row.status) << row.method << " " << row.path << " " << row.body;
        EXPECT_THAT(res->body, StartsWith(row.says)) << row.method << " " << row.path;
        EXPECT_TRUE(row.says != plain || res->body == plain) << res->body.substr(0, 200);
        EXPECT_FALSE(res->has_header("Content-Encoding"));
        EXPECT_EQ(res->get_header_value("Allow"), row.status == 405 ? "GET, HEAD, POST" : "") << row.method;
    }
    // Query values: each once, a whole number in range.
    for (const std::string query :
         {"", "Type=1&PersonID=7", "Type=-32769&PersonID=7&MemberID=1", "Type=1&PersonID=32768&MemberID=1",
          "Type=1&PersonID=7&MemberID=", "Type=1&PersonID=7&MemberID=-", "Type=1&PersonID=7&MemberID=+5",
          "Type=1&PersonID=7&MemberID=1.5", "Type=1&PersonID=7&MemberID=2147483648",
          "Type=1&PersonID=7&MemberID=00000000001", "Type=1&PersonID=7&MemberID=1&MemberID=2"}) {
        const auto res = client->Get(("/MemberComment.asp?" + query).c_str());
        ASSERT_TRUE(res) << query;
        EXPECT_EQ(res->status, 400) << query;
        EXPECT_THAT(res->body, StartsWith("Bad query: ")) << query;
    }
    EXPECT_EQ(load(port), "200 " + plain);
}

TEST_F(ServerHostileTest, OnlyTheCredentialsAskedForAreLetIn)
{
    const struct {
        const char *credentials;
        std::string authorization;
        int status;
    } rows[] = {
        {"a:b", "", 401},
        {"a:b", "Basic YTpi", 200},
        {"a:b", " bASIC \t YTpi  ", 200},
        {"a:b", "Basic YTp", 401},
        {"a:b", "Basic YTpiYTpi", 401},
        {"a:b", "Basic YTpj", 401},
        {"a:b", "BasicYTpi", 401},
        {"a:b", "Bearer YTpi", 401},
        {"ab:c", "Basic YWI6Yw==", 200},
        {"abc:d", "Basic YWJjOmQ=", 200},
        {"abc:d", "Basic YWJjOmQ", 401},
    };
    for (const auto &row : rows) {
        MemberCommentServer::ServerOptions options;
        options.credentials = row.credentials;
        const auto res = clientFor(serve(options))->Get(kLoadPath.c_str(), {{"Authorization", row.authorization}});
        ASSERT_TRUE(res) << row.authorization;
        EXPECT_EQ(res->status, row.status) << row.credentials << " " << row.authorization;
        EXPECT_THAT(res->get_header_value("WWW-Authenticate"), StartsWith(row.status == 401 ? "Basic " : ""));
    }
    EXPECT_THROW(MemberCommentServer::Server({"", false, "CP1252", ":password"}), std::runtime_error);

    // The control loads with the credentials of its server URL; with a wrong password it fails.
    MemberCommentServer::ServerOptions options;
    options.credentials = "clerk:p@ss:w rd";
    const int port = serve(options);
    VynMemberComment::MemberComment c;
    c.Mode(true, 1001);
    EXPECT_EQ(
        countBoxes([&] { c.LoadData(QStringLiteral("http://clerk:p%40ss%3Aw%20rd@127.0.0.1:%1").arg(port), 7, 1); }),
        0);
    EXPECT_EQ(c.findChild<QTreeView *>(QStringLiteral("lstComments"))->model()->rowCount(), 4);
    VynMemberComment::MemberComment other;
    other.Mode(true, 1001);
    const SeenBox failed = pressOnNextBox(
        QMessageBox::Ok, [&] { other.LoadData(QStringLiteral("http://clerk:wrong@127.0.0.1:%1").arg(port), 7, 1); });
    EXPECT_EQ(failed.title, QStringLiteral("ERROR"));
}

TEST_F(ServerHostileTest, BodiesOver16MiBAre413AndLargeOnesWaitTheirTurn)
{
    const int port = serve();
    const std::string before = load(port);
    auto client = clientFor(port);
    // Exactly at the limit the body is read and judged.
    const auto exact = client->Post(kPage, "SQL=" + std::string(kLimit - 4, 'a'), kForm);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->status, 422);
    // One byte more, in chunks without a length.
    const std::string huge(kLimit + 1, 'a');
    const auto chunked = client->Post(
        kPage,
        [&huge](size_t offset, httplib::DataSink &sink) {
            if (offset >= huge.size())
                sink.done();
            else
                sink.write(huge.data() + offset, std::min<size_t>(1 << 20, huge.size() - offset));
            return true;
        },
        kForm);
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413);
    EXPECT_EQ(chunked->body, "Nothing was saved: the request is larger than 16 MiB.");
    // One byte more announced, with only a little sent: refused without waiting for the rest.
    RawClient raw(port);
    ASSERT_TRUE(raw.send("POST /MemberComment.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kForm
                         + "\r\nContent-Length: 16777217\r\n\r\nSQL=abc"));
    EXPECT_THAT(raw.read(20s), StartsWith("HTTP/1.1 413"));
    EXPECT_EQ(load(port), before);

    // More large bodies at once than the server holds: the others wait their turn.
    std::vector<std::string> replies(8);
    std::vector<std::thread> clients;
    for (size_t i = 0; i < replies.size(); ++i) {
        clients.emplace_back([&, i] {
            std::string batch = WireForms::header("1001");
            for (int n = 1; n <= 40; ++n)
                batch += WireForms::insert("1001", "'Large " + std::to_string(i) + std::string(60000, 'x') + "'",
                                           std::to_string(n));
            const auto res = clientFor(port)->Post(kPage, WireForms::formBody(batch), kForm);
            replies[i] = res ? std::to_string(res->status) + " " + res->body : std::string("no reply");
        });
    }
    for (std::thread &t : clients) // each request is bounded by the client's timeouts
        t.join();
    for (const std::string &reply : replies)
        EXPECT_EQ(reply, "200 Saved 40 new and 0 changed comment(s).");
}

TEST_F(ServerHostileTest, SlowClientsNeitherStopItNorStayForever)
{
    MemberCommentServer::ServerOptions options;
    options.requestSeconds = 3;
    const int port = serve(options);
    // 64 connections, each sending its request one byte every half second: never idle long enough
    // for the pause limit, so only the limit on the whole request ends them.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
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
    // A normal client is served meanwhile.
    EXPECT_THAT(load(port), StartsWith("200 <?xml"));
    for (const auto &connection : slow) {
        bool closed = false;
        connection->read(20s, true, &closed);
        EXPECT_TRUE(closed);
    }
    done = true;
    trickle.join();
}

TEST_F(ServerHostileTest, SecondServerOnItsPortRefusesToStart)
{
    const int port = serve();
    QProcess second;
    second.start(
        QStringLiteral(VMC_SERVER_EXECUTABLE),
        {"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--db", db.filePath(QStringLiteral("other.db"))});
    ASSERT_TRUE(second.waitForFinished(10000)); // still running: it shares the port
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_THAT(second.readAllStandardError().toStdString(), HasSubstr("already in use"));
    // The first one still answers.
    EXPECT_THAT(load(port), StartsWith("200 <?xml"));
}

TEST_F(ServerHostileTest, LogLinesAreEscapedAndShowTheReplyText)
{
    const QString logPath = db.filePath(QStringLiteral("server.log"));
    ServerProcess process(logPath, {"--db", QString::fromStdString(db.address()), "--seed-demo"});
    ASSERT_TRUE(process.ready());
    RawClient raw(process.port());
    ASSERT_TRUE(raw.send("GET /\x1B[2J\rX\x9B/MemberComment.asp?Type=1&PersonID=7&MemberID=1001 HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_THAT(raw.read(10s), StartsWith("HTTP/1.1 200"));
    const auto res = clientFor(process.port())->Post(kPage, "SQL=x", kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);

    // A request is logged once its reply is out.
    std::string text;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         text.find(" 422 ") == std::string::npos && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(10ms)) {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        text = log.readAll().toStdString();
    }
    EXPECT_THAT(text, HasSubstr("GET /\\x1B[2J\\x0DX\\x9B/MemberComment.asp?Type=1&PersonID=7&MemberID=1001 200"));
    EXPECT_THAT(text, HasSubstr("POST /MemberComment.asp 422 Nothing was saved: statement 1 is not a comment"));
    EXPECT_EQ(text.find_first_of("\x1B\r\x9B"), std::string::npos);
}
