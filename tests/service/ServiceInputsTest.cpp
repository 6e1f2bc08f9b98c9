// The service's readers of hostile input, each on its own: admin JSON, Range and Host
// headers, reported numbers, the redaction of logged targets, and the bounded stores.
#include "service/AdminJson.h"
#include "service/AudioSynth.h"
#include "service/ByteRange.h"
#include "service/ConnectionPool.h"
#include "service/HostName.h"
#include "service/LogRedaction.h"
#include "service/MediaHandlers.h"
#include "service/PictureCache.h"
#include "service/RequestLog.h"
#include "service/ServiceContext.h"
#include "service/ServiceDatabase.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using service::AdminJson;
using service::ByteRange;

// Depth exactly maximumDepth passes and one more fails. The 100000-deep and unclosed inputs must
// be refused by the depth count before a document is built, and brackets inside a string, even
// after an escaped quote, must not count. A failure must come with error text and a success with
// none.
TEST(AdminJsonTest, NestingIsLimitedBeforeTheDocumentIsBuilt) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"object", R"({"a":[1,{"b":2}]})", true},
        {"at the limit",
         std::string(AdminJson::maximumDepth, '[') + std::string(AdminJson::maximumDepth, ']'),
         true},
        {"one past the limit",
         std::string(AdminJson::maximumDepth + 1, '[') +
             std::string(AdminJson::maximumDepth + 1, ']'),
         false},
        {"100000 deep", std::string(100000, '[') + std::string(100000, ']'), false},
        {"unclosed and deep", std::string(100000, '{'), false},
        {"brackets in strings", "[\"" + std::string(5000, '[') + "\\\"\"]", true},
        {"not JSON", "nonsense", false},
        {"empty", "", false},
        {"too large", "\"" + std::string(AdminJson::maximumSize, 'x') + "\"", false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto document = AdminJson::parse(c.text, error);
        EXPECT_EQ(document.has_value(), c.ok) << c.name << ": " << error;
        EXPECT_EQ(error.empty(), c.ok) << c.name;
    }
    // Brackets inside the quoted key are skipped, so only the outer array, the object and the
    // inner array count, giving 3.
    EXPECT_EQ(AdminJson::depth("[{\"]]]\":[1]}]", 100), 3);
    EXPECT_EQ(AdminJson::depth("]]]]", 100), 0) << "stray closers never go negative";
}

// integer returns the default for an absent key and throws invalid_argument for a value that is
// not a whole number within int: one past either end, a huge float, a fraction, a string or a
// boolean.
TEST(AdminJsonTest, IntegersOnlyWithinTheIntRange) {
    auto json = nlohmann::json::parse(
        R"({"small": -7, "big": 2147483647, "over": 2147483648, "under": -2147483649,
            "huge": 6e27, "fraction": 1.5, "text": "5", "flag": true})");
    EXPECT_EQ(AdminJson::integer(json, "small", 0), -7);
    EXPECT_EQ(AdminJson::integer(json, "big", 0), 2147483647);
    EXPECT_EQ(AdminJson::integer(json, "absent", 42), 42);
    for (const char* key : {"over", "under", "huge", "fraction", "text", "flag"}) {
        EXPECT_THROW(AdminJson::integer(json, key, 0), std::invalid_argument) << key;
    }
}

// Case, surrounding spaces and parameters are ignored, but the media type itself must be exactly
// application/json, so application/jsonp is refused.
TEST(AdminJsonTest, ContentTypeIsJsonOnly) {
    for (const char* yes :
         {"application/json", "Application/JSON; charset=utf-8", " application/json ;x=1"}) {
        EXPECT_TRUE(AdminJson::isJsonType(yes)) << yes;
    }
    for (const char* no : {"", "text/plain", "application/x-www-form-urlencoded",
                           "multipart/form-data; boundary=x", "application/jsonp"}) {
        EXPECT_FALSE(AdminJson::isJsonType(no)) << no;
    }
}

// Worked cases against a 100-byte body: suffix 10 gives 90-99, and an over-long suffix or an end
// past the body is clipped to it. A start at 100, a reversed range, a zero suffix or any range of
// an empty body is Unsatisfiable. Several ranges, unreadable text, a start too large for 64 bits
// or another unit fall back to the whole body.
TEST(ByteRangeTest, SingleRangesAgainstABodySize) {
    using O = ByteRange::Outcome;
    struct Case {
        const char* header;
        std::uint64_t size;
        O outcome;
        std::uint64_t first, last;
    } cases[] = {
        {"bytes=10-19", 100, O::Part, 10, 19},
        {"bytes=90-", 100, O::Part, 90, 99},
        {"bytes=-10", 100, O::Part, 90, 99},
        {"bytes=-1000", 100, O::Part, 0, 99},
        {"bytes=0-999999999999999999", 100, O::Part, 0, 99},
        {"bytes=100-", 100, O::Unsatisfiable, 0, 0},
        {"bytes=20-10", 100, O::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, O::Unsatisfiable, 0, 0},
        {"bytes=-5", 0, O::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, O::Unsatisfiable, 0, 0},
        {"bytes=0-1,5-6", 100, O::Whole, 0, 0},
        {"bytes=abc", 100, O::Whole, 0, 0},
        {"bytes=-", 100, O::Whole, 0, 0},
        {"bytes=9999999999999999999-", 100, O::Whole, 0, 0},
        {"items=0-1", 100, O::Whole, 0, 0},
        {"", 100, O::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        auto range = ByteRange::of(c.header, c.size);
        EXPECT_EQ(range.outcome, c.outcome) << c.header;
        // Only Part cases have bounds to compare.
        if (c.outcome == O::Part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
}

// The host is lower-cased and trimmed and its port dropped; a bracketed IPv6 literal keeps its
// brackets, while an unclosed bracket or an empty host gives empty text.
TEST(HostNameTest, PortAndCaseAreIgnored) {
    struct Case {
        const char* header;
        const char* host;
    } cases[] = {
        {"WWW.Orvella.localhost:8080", "www.orvella.localhost"},
        {"images.orvella.localhost", "images.orvella.localhost"},
        {"[::1]:443", "[::1]"},
        {"[::1", ""},
        {" m.orvella.localhost ", "m.orvella.localhost"},
        {":80", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service::HostName::of(c.header), c.host) << c.header;
    }
}

// With the range 0 to 86400, only plain decimal digits inside it are accepted; either sign, even
// on zero, a trailing space, hex, empty text and values past the range or too long are refused.
TEST(ReportedNumbersTest, OnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"-0", false},
                 {"0", true},
                 {"86400", true},
                 {"86401", false},
                 {"-1", false},
                 {"4294967196", false},
                 {"+5", false},
                 {"5 ", false},
                 {"0x10", false},
                 {"", false},
                 {"9999999999999999999999", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(service::ServiceContext::numberIn(c.text, 0, 86400).has_value(), c.ok) << c.text;
    }
}

// Values of pw, password in any case, wstoken and token become ***, even when empty; a key with no
// '=' and a target without a query are logged unchanged.
TEST(LogRedactionTest, SecretQueryValuesAreHidden) {
    struct Case {
        const char* target;
        const char* logged;
    } cases[] = {
        {"/wsv1/auth/login?un=a@b.c&pw=secret&al=1", "/wsv1/auth/login?un=a@b.c&pw=***&al=1"},
        {"/r?PASSWORD=x&Password=y", "/r?PASSWORD=***&Password=***"},
        {"/s?wstoken=abc&token=def", "/s?wstoken=***&token=***"},
        {"/s?pw", "/s?pw"},
        {"/s?a=1&&pw=", "/s?a=1&&pw=***"},
        {"/plain/path", "/plain/path"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service::LogRedaction::target(c.target), c.logged) << c.target;
    }
}

// Forty 1 MiB bodies exceed the byte budget, so older entries must be dropped while at least two,
// the newest among them, stay.
TEST(RequestLogTest, BoundedInBytesOldestFirst) {
    service::RequestLog log;
    service::ServiceRequest request;
    request.method = "POST";
    request.target = "/wsv1/player/simplesettings";
    request.body.assign(1024 * 1024, 'b');
    for (int i = 0; i < 40; ++i) {
        log.record(request);
    }
    auto entries = log.toJson();
    size_t bytes = 0;
    for (const auto& entry : entries) {
        bytes += entry["body"].get<std::string>().size();
    }
    EXPECT_LE(bytes, service::RequestLog::maximumBytes);
    EXPECT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.back()["seq"], 40) << "the newest entry is always kept";

    // A body twice the whole budget must be cut to maximumBodyBytes and kept as the newest entry
    // rather than refused.
    request.body.assign(service::RequestLog::maximumBytes * 2, 'h');
    log.record(request);
    entries = log.toJson();
    bytes = 0;
    for (const auto& entry : entries) {
        bytes += entry["body"].get<std::string>().size();
    }
    EXPECT_LE(bytes, service::RequestLog::maximumBytes) << "a huge body is cut, not kept whole";
    EXPECT_EQ(entries.back()["body"].get<std::string>().size(),
              service::RequestLog::maximumBodyBytes);
    EXPECT_EQ(entries.back()["seq"], 41);
    log.clear();
    EXPECT_TRUE(log.toJson().empty());
    log.record(request);
    // seq counts every record ever made, so after 41 records and a clear the next is 42.
    EXPECT_EQ(log.toJson().back()["seq"], 42) << "sequence numbers go on after a clear";
}

// Capacity 3 traced: a, b and c are made, a is reused and becomes the most recent, and d is made
// as the fourth and pushes out b. Getting a and c makes nothing, and getting b makes a fifth.
TEST(PictureCacheTest, KeepsTheMostRecentlyUsedUpToItsCapacity) {
    service::PictureCache cache(3);
    int made = 0;
    auto get = [&](const std::string& key) {
        // The factory runs only on a miss, so made counts misses.
        return *cache.get(key, [&] {
            ++made;
            return "picture " + key;
        });
    };
    EXPECT_EQ(get("a"), "picture a");
    get("b");
    get("c");
    get("a"); // a is now the most recent; b the least
    get("d");
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(made, 4);
    get("a");
    get("c");
    EXPECT_EQ(made, 4) << "a and c were kept";
    get("b");
    EXPECT_EQ(made, 5) << "b was the one dropped";
    EXPECT_EQ(cache.size(), 3u);
}

// Six hundred distinct station picture names must all be served while the number of cached
// pictures stays within the default capacity.
TEST(PictureCacheTest, StationPicturesOfEveryNameDoNotGrowTheCache) {
    char folder[] = "/tmp/orvella-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string error;
    auto database = service::ServiceDatabase::open(std::string(folder) + "/db.sqlite", error);
    ASSERT_TRUE(database) << error;
    service::AudioSynth audio(std::string(folder) + "/audio", 1);
    service::ServiceContext context("orvella.localhost", *database, audio);
    service::MediaHandlers media(context);
    for (int i = 0; i < 600; ++i) {
        service::ServiceRequest request;
        request.method = "GET";
        request.host = service::ServiceHost::Images;
        request.path = "stationart/any-name-" + std::to_string(i) + ".png";
        service::ServiceResponse response;
        ASSERT_TRUE(media.handle(request, response));
        ASSERT_EQ(response.status, 200);
    }
    EXPECT_LE(media.cachedPictures(), service::PictureCache::defaultCapacity);
    // The database is closed before its folder is removed.
    database.reset();
    std::filesystem::remove_all(folder);
}

// One worker and a queue of one: the first job takes the worker and blocks on the condition
// variable, and the second waits in the queue. The third finds no room and runs at once on the
// enqueuing thread with refusing() true, so it records itself and returns.
TEST(ConnectionPoolTest, AFullQueueRefusesOnTheAcceptingThread) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int served = 0;
    std::vector<bool> refusedHere;
    {
        service::ConnectionPool pool(1, 1);
        auto job = [&] {
            if (service::ConnectionPool::refusing()) {
                refusedHere.push_back(true); // runs on this thread: no lock needed
                return;
            }
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
            ++served;
        };
        EXPECT_FALSE(pool.crowded());
        pool.enqueue(job); // taken by the one worker, which blocks
        // Polls for up to about two seconds until the worker has taken the first job off the
        // queue, so the second job finds the queue empty.
        for (int i = 0; i < 2000 && pool.crowded(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(pool.crowded()) << "the worker took the first job";
        pool.enqueue(job); // waits: the queue is now full
        EXPECT_TRUE(pool.crowded());
        pool.enqueue(job); // no room: refused at once, here
        EXPECT_EQ(refusedHere.size(), 1u);
        EXPECT_FALSE(service::ConnectionPool::refusing()) << "only while the refused job runs";
        {
            // release is set under the lock before notifying, so neither blocked job can miss it;
            // shutdown then runs the queued job and joins.
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        pool.shutdown(); // serves what waits, then joins
    }
    // Only the two jobs that were not refused increment served.
    EXPECT_EQ(served, 2);
}

} // namespace
