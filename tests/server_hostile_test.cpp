// The page against requests other than the control's: other paths, methods, queries and forms,
// web pages, wrong credentials, byte ranges, bodies over the limit, slow clients, a second server
// on its port, control characters for the operator's terminal. Each is refused or answered
// plainly, nothing is saved, and other clients are still served.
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
#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kLoadPath = "/MemberComment.asp?Type=1&PersonID=7&MemberID=1001";
const std::string kPage = "/MemberComment.asp";
const std::string kForm = "application/x-www-form-urlencoded";

class ServerHostileTest : public ::testing::Test
{
protected:
    // The page in this process on the test's SQLite database; returns its port.
    int serve(MemberCommentServer::ServerOptions options = {})
    {
        EXPECT_TRUE(db.ready());
        options.database = db.address();
        options.seedDemo = true;
        server = std::make_unique<MemberCommentServer::Server>(options);
        return server->start();
    }

    static std::string load(int port)
    {
        const auto res = clientFor(port)->Get(kLoadPath);
        return res ? std::to_string(res->status) + " " + res->body : std::string("no reply");
    }

    TestDatabase db{Backend::SQLite};
    std::unique_ptr<MemberCommentServer::Server> server;
};

} // namespace

TEST_F(ServerHostileTest, RequestsOtherThanTheControlsAreRefused)
{
    // Every request carries these credentials unless its row names others.
    MemberCommentServer::ServerOptions options;
    options.credentials = "clerk:p@ss:w rd!";
    const httplib::Headers credentials{{"Authorization", "Basic Y2xlcms6cEBzczp3IHJkIQ=="}};
    const int port = serve(options);
    const auto plain = clientFor(port)->Get(kLoadPath, credentials);
    ASSERT_TRUE(plain);
    const std::string batch = WireForms::formBody(WireForms::kBothComments);
    const std::string unsafe =
        WireForms::formBody(WireForms::header("1001") + WireForms::insert("1001", "'a\x01'", "1"));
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
        {"GET", kLoadPath, {{"Range", "bytes=900000-"}}, "", 200, plain->body},
        {"GET", kLoadPath, {{"Range", ranges}, {"Accept-Encoding", "gzip, deflate, br"}}, "", 200, plain->body},
        {"GET", "/MemberComment.asp?Type=-32768&PersonID=32767&MemberID=-2147483648", {}, "", 200, "<?xml"},
        // only GET, HEAD and POST
        {"PUT", kLoadPath, form, batch, 405, "MemberComment.asp answers GET"},
        {"DELETE", kLoadPath, {}, "", 405, "MemberComment.asp answers GET"},
        // nothing a web page sends: the control names no Origin, and posts a form
        {"GET", kLoadPath, {{"Origin", "http://intranet.example"}}, "", 403, "Refused: "},
        {"POST", kPage, {{"Content-Type", kForm}, {"Origin", "null"}}, batch, 403, "Refused: "},
        {"POST", kPage, {{"Content-Type", "multipart/form-data; boundary=x"}}, batch, 415, "Nothing was saved: send"},
        {"POST", kPage, {}, batch, 415, "Nothing was saved: send the form as application/x-www-form-urlencoded."},
        {"POST", kPage, formWithParameters, unsafe, 422,
         "Nothing was saved: statement 2 (an INSERT) holds a character"},
        // credentials: HTTP Basic, the scheme in any case, the secret exact
        {"GET", kLoadPath, {{"Authorization", ""}}, "", 401, "This server asks for"},
        {"GET", kLoadPath, {{"Authorization", " bASIC \t Y2xlcms6cEBzczp3IHJkIQ==  "}}, "", 200, plain->body},
        {"GET", kLoadPath, {{"Authorization", "Basic Y2xlcms6cEBzczp3IHJkIQ"}}, "", 401, "This server asks for"},
        {"GET", kLoadPath, {{"Authorization", "Basic Y2xlcms6cEBzczp3IHJkIQ==Y2xl"}}, "", 401, "This server asks for"},
        {"GET", kLoadPath, {{"Authorization", "Basic Y2xlcms6cEBzczp3IHJkIR=="}}, "", 401, "This server asks for"},
        {"POST",
         kPage,
         {{"Content-Type", kForm}, {"Authorization", "Bearer Y2xl"}},
         batch,
         401,
         "This server asks for"},
        // forms that are not the control's, and bodies up to the limit
        {"POST", kPage, form, "", 400, "Nothing was saved: the form has no field SQL."},
        {"POST", kPage, form, "sql=x&Other=1&SQLX=1&XSQL=2&=SQL&SQL%3Dx", 400, "Nothing was saved: the form has no"},
        {"POST", kPage, form, "SQL=%ZZ", 400, "Nothing was saved: the form is not form-URL-encoded text in CP1252."},
        {"POST", kPage, form, batch + "&SQL=x", 400, "Nothing was saved: the form holds the field SQL more than once."},
        {"POST", kPage, form, "SQL=" + std::string(16 * 1024 * 1024 - 4, 'a'), 422, "Nothing was saved: statement 1"},
    };
    auto client = clientFor(port);
    for (const auto &row : rows) {
        httplib::Request req;
        req.method = row.method;
        req.path = row.path;
        req.headers = row.headers;
        if (!row.headers.count("Authorization"))
            req.headers.insert(credentials.begin(), credentials.end());
        req.body = row.body;
        const auto res = client->send(req);
        ASSERT_TRUE(res) << row.method << " " << row.path;
        EXPECT_EQ(res->status, row.status) << row.method << " " << row.path << " " << row.body.substr(0, 100);
        EXPECT_THAT(res->body, StartsWith(row.says)) << row.method << " " << row.path;
        EXPECT_TRUE(row.says != plain->body || res->body == plain->body) << res->body.substr(0, 200);
        EXPECT_FALSE(res->has_header("Content-Encoding"));
        EXPECT_EQ(res->get_header_value("Allow"), row.status == 405 ? "GET, HEAD, POST" : "") << row.method;
        EXPECT_EQ(res->get_header_value("WWW-Authenticate").rfind("Basic ", 0) == 0, row.status == 401);
    }
    // Query values: each once, a whole number in range.
    for (const std::string query :
         {"", "Type=1&PersonID=7", "Type=-32769&PersonID=7&MemberID=1", "Type=1&PersonID=32768&MemberID=1",
          "Type=1&PersonID=7&MemberID=", "Type=1&PersonID=7&MemberID=-", "Type=1&PersonID=7&MemberID=+5",
          "Type=1&PersonID=7&MemberID=1.5", "Type=1&PersonID=7&MemberID=2147483648",
          "Type=1&PersonID=7&MemberID=00000000001", "Type=1&PersonID=7&MemberID=1&MemberID=2"}) {
        const auto res = client->Get("/MemberComment.asp?" + query, credentials);
        ASSERT_TRUE(res) << query;
        EXPECT_EQ(res->status, 400) << query;
        EXPECT_THAT(res->body, StartsWith("Bad query: ")) << query;
    }
    const auto after = client->Get(kLoadPath, credentials);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, plain->body);
    // The control loads with the credentials of its server URL.
    VynMemberComment::MemberComment c;
    c.Mode(true, 1001);
    const QString url = QStringLiteral("http://clerk:p%40ss%3Aw%20rd!@127.0.0.1:%1").arg(port);
    EXPECT_EQ(countBoxes([&] { c.LoadData(url, 7, 1); }), 0);
    EXPECT_EQ(c.findChild<QTreeView *>(QStringLiteral("lstComments"))->model()->rowCount(), 4);
    EXPECT_THROW(MemberCommentServer::Server({"", false, "CP1252", ":password"}), std::runtime_error);
    EXPECT_THROW(MemberCommentServer::Server({"", false, "NO-SUCH-CODE-PAGE"}), std::runtime_error);
    EXPECT_THROW(MemberCommentServer::Server({"", false, "CP1252", "", 0}), std::runtime_error);
    EXPECT_NO_THROW(MemberCommentServer::Server({"", false, "CP1252", "", 1})); // a second is enough
}

TEST_F(ServerHostileTest, BodiesOver16MiBAre413)
{
    const int port = serve();
    const std::string before = load(port);
    // One byte more than the limit, in chunks without a length.
    const std::string huge(16 * 1024 * 1024 + 1, 'a');
    const auto chunked = clientFor(port)->Post(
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
}

TEST_F(ServerHostileTest, SlowClientsNeitherStopItNorStayForever)
{
    ServerProcess process(db.filePath(QStringLiteral("server.log")),
                          {"--db", QString::fromStdString(db.address()), "--request-timeout", "3"});
    ASSERT_TRUE(process.ready());
    const int port = process.port();
    // 64 connections, each sending its request one byte every half second: never idle long enough
    // for the pause limit, so only the limit on the whole request ends them.
    std::vector<std::unique_ptr<RawClient>> slow;
    slow.reserve(64);
    for (int i = 0; i < 64; ++i)
        slow.push_back(std::make_unique<RawClient>(port));
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string request = "GET " + kLoadPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (size_t i = 0; i < request.size() && !done; ++i) {
            for (const auto &connection : slow)
                EXPECT_TRUE(connection->send(request.substr(i, 1)) || i > 0);
            std::this_thread::sleep_for(500ms);
        }
    });
    // A normal client is served meanwhile.
    EXPECT_THAT(load(port), StartsWith("200 <?xml"));
    for (const auto &connection : slow) {
        bool closed = false;
        connection->read(20s, &closed);
        EXPECT_TRUE(closed);
    }
    done = true;
    trickle.join();
}

TEST_F(ServerHostileTest, ExecutableKeepsItsPortAndLogsEscapedLines)
{
    const QString logPath = db.filePath(QStringLiteral("server.log"));
    ServerProcess process(logPath, {"--db", QString::fromStdString(db.address()), "--seed-demo"});
    ASSERT_TRUE(process.ready());
    // A second server on its port refuses to start, and so does one given a command line it cannot read.
    const std::tuple<QStringList, int, const char *> commands[] = {
        {{"--listen", QStringLiteral("127.0.0.1:%1").arg(process.port())}, 1, "already in use"},
        {{"--listen", "127.0.0.1:65536"}, 2, "usage: "},
        {{"--listen"}, 2, "usage: "},
        {{"--db", ""}, 2, "usage: "}};
    for (const auto &[arguments, exitCode, says] : commands) {
        QProcess other;
        other.start(QStringLiteral(VMC_SERVER_EXECUTABLE), arguments);
        ASSERT_TRUE(other.waitForFinished(10000)) << says; // still running: it serves
        EXPECT_EQ(other.exitCode(), exitCode) << says;
        EXPECT_THAT(other.readAllStandardError().toStdString(), HasSubstr(says));
    }

    // Control characters for the operator's terminal are logged escaped, and a reply as its text
    // (plain, whatever the client accepts).
    RawClient raw(process.port());
    ASSERT_TRUE(raw.send("GET /\x1B[2J\rX\x9B/MemberComment.asp?Type=1&PersonID=7&MemberID=1001 HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_THAT(raw.read(10s), StartsWith("HTTP/1.1 200"));
    const auto res = clientFor(process.port())->Post(kPage, {{"Accept-Encoding", "br, gzip"}}, "SQL=x", kForm);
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
