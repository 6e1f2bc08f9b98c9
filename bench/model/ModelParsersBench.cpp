// The response parsers on their two busiest documents — the station list of a large
// account and a next-track answer — each beside a bare expat pass over the same bytes in
// the same run. Every pass starts from the body bytes as the connection layer receives
// them. The counting pass only counts elements and attributes; the struct-building pass
// makes plain structs holding what the models hold (a station list with its categories
// and its index by id), so the difference to it is what our layers cost beyond the data:
// the name and attribute look-ups, the UTF-16 strings and the model objects.
#include "model/OVStationListXMLParser.h"
#include "model/OVTrackXMLParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 5,000 / 200 gives 25 stations per category through integer division. If kStations were not a
// multiple of kCategories, the generator would write fewer than kStations stations, and both
// whole-list checks below would then fail.
constexpr int kCategories = 200;
constexpr int kStations = 5000;

// 5,000 distinct stations in 200 categories of 25, with the attributes the service sends.
std::string stationListDocument() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Response status=\"ok\" code=\"200\" msg=\"\" stime=\"1714000000\">"
                      "<Stations>\n";
    const int perCategory = kStations / kCategories;
    int station = 0;
    for (int c = 0; c < kCategories; ++c) {
        // Expat decodes the first entity only, so every category name reads, for example, "Genre 7
        // &amp; More" after parsing. Each category name therefore carries one entity decode and a
        // literal ampersand.
        doc += "<Category name=\"Genre " + std::to_string(c) + " &amp;amp; More\" sid=\"cat/" +
               std::to_string(c) + "\">\n";
        for (int s = 0; s < perCategory; ++s, ++station) {
            // The type cycles with the global station number. Station 0 gets an empty value, and
            // station 6 (6 % 4 == 2) gets "artistMix". Every fourth station thus has an empty
            // attribute value.
            const char* type = station % 4 == 0   ? ""
                               : station % 4 == 1 ? "artist:a-1234"
                               : station % 4 == 2 ? "artistMix"
                                                  : "stations/genre/x";
            // The sid combines the category with the global station counter, for example
            // "stations/3/80". Each sid is therefore distinct, which the by-id index and its size
            // check depend on.
            doc += "  <Station sid=\"stations/" + std::to_string(c) + "/" +
                   std::to_string(station) + "\" name=\"Station number " + std::to_string(station) +
                   "\" sig=\"sg" + std::to_string(station) + "\" type=\"" + type +
                   "\" categorysequence=\"" + std::to_string(c) + "\" categoryname=\"Genre " +
                   std::to_string(c) + "\" sequence=\"" + std::to_string(s) +
                   "\" topstation=\"0\" custom=\"false\" sync=\"true\" myorder=\"" +
                   std::to_string(station) + "\"/>\n";
        }
        doc += "</Category>\n";
    }
    doc += "</Stations></Response>\n";
    return doc;
}

// The document holds one Next track and one OnDeck track, each with a URL child. An ImpTracking
// element appears only under Next.
std::string nextTrackDocument() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Response status=\"ok\" code=\"200\" msg=\"\" stime=\"1714000000\">\n"
           "<NextTrack skips=\"4\">\n<Next>\n"
           "<Track sid=\"st/881\" tid=\"t-5521\" fid=\"f-77\" pid=\"p-5521\" type=\"track\" "
           "tlen=\"215\" audiogain=\"-6\" artist=\"The Lantern Keepers\" artistid=\"a-301\" "
           "album=\"Harbour Lights\" albumid=\"al-9001\" title=\"Tide &amp; Time\" "
           "year=\"2004\" arate=\"3\" trate=\"4\" skip=\"1\" copyright=\"(p) 2004 Quay\" "
           "upnext=\"Salt Wind\" upnext_albumid=\"al-9002\">\n"
           "<URL>http://media.orvella.localhost/stream/t-5521.ogg?s=881</URL>\n</Track>\n"
           "<ImpTracking>http://www.orvella.localhost/imp?id=5521</ImpTracking>\n"
           "</Next>\n<OnDeck>\n"
           "<Track sid=\"st/881\" tid=\"t-6610\" fid=\"f-78\" pid=\"p-6610\" type=\"track\" "
           "tlen=\"187\" audiogain=\"2\" artist=\"Mira Sol\" artistid=\"a-302\" "
           "album=\"Evening Roads\" albumid=\"al-9002\" title=\"Salt Wind\" year=\"2011\">\n"
           "<URL>http://media.orvella.localhost/stream/t-6610.ogg?s=881</URL>\n</Track>\n"
           "</OnDeck>\n</NextTrack>\n</Response>\n";
}

// These totals exist only so that the pass has a result to keep. textBytes also counts the
// newlines and indentation between elements.
struct ExpatCounts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t textBytes = 0;
};

// Expat passes the attributes as a null-terminated array of name, value pairs. Stepping by two
// therefore counts each pair once.
void XMLCALL onStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        ++counts->attributes;
    }
}

// Shared by both expat passes, because XML_SetElementHandler takes an end handler alongside the
// start handler.
void XMLCALL onEnd(void*, const XML_Char*) {}

void XMLCALL onText(void* data, const XML_Char*, int length) {
    static_cast<ExpatCounts*>(data)->textBytes += static_cast<size_t>(length);
}

// Each iteration creates a fresh parser, so creation and freeing are timed as the model parsers'
// construction is. The whole body is handed over in one call marked final. On a parse error, the
// parser is freed before the run is skipped.
void bareExpat(benchmark::State& state, const std::string& document) {
    for (auto _ : state) {
        ExpatCounts counts;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (parser == nullptr) {
            state.SkipWithError("XML_ParserCreate failed");
            return;
        }
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) !=
            XML_STATUS_OK) {
            XML_ParserFree(parser);
            state.SkipWithError("document not well formed");
            return;
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    // Throughput is reported as the bytes of all passes, one document per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// What the station list holds, as plain structs.
struct PlainStation {
    // These fields carry the same attributes the generated Station elements have.
    std::string sid, name, sig, type, categoryName;
    int categorySequence = 0, sequence = 0, myOrder = 0;
    bool topStation = false, custom = false, sync = false;
};
struct PlainCategory {
    std::string name, sid;
    std::vector<size_t> stations;
};
// Categories hold indices into stations rather than pointers. Pointers would dangle when push_back
// reallocates the vector.
struct PlainListing {
    std::vector<PlainStation> stations;
    std::vector<PlainCategory> categories;
    std::unordered_map<std::string, size_t> byId;
};

// The attribute list is scanned linearly on every look-up. An absent attribute yields "", so atoi
// gives 0 and each flag reads false. A missing type therefore looks the same as station 0's empty
// one.
const char* attributeOf(const XML_Char** attributes, const char* name) {
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        if (std::strcmp(a[0], name) == 0) {
            return a[1];
        }
    }
    return "";
}

// Categories are pushed when their start tag is read, before their stations, so categories.back()
// is always the enclosing category. A station outside any category would still be listed and
// indexed, but belong to no category.
void XMLCALL onPlainStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* listing = static_cast<PlainListing*>(data);
    if (std::strcmp(name, "Category") == 0) {
        listing->categories.push_back(
            {attributeOf(attributes, "name"), attributeOf(attributes, "sid"), {}});
    } else if (std::strcmp(name, "Station") == 0) {
        PlainStation s;
        s.sid = attributeOf(attributes, "sid");
        s.name = attributeOf(attributes, "name");
        s.sig = attributeOf(attributes, "sig");
        s.type = attributeOf(attributes, "type");
        s.categoryName = attributeOf(attributes, "categoryname");
        s.categorySequence = std::atoi(attributeOf(attributes, "categorysequence"));
        s.sequence = std::atoi(attributeOf(attributes, "sequence"));
        s.myOrder = std::atoi(attributeOf(attributes, "myorder"));
        // topstation counts as set only for "1", while custom and sync count only for "true". With
        // the generated values, every station gets topStation false, custom false and sync true.
        s.topStation = std::strcmp(attributeOf(attributes, "topstation"), "1") == 0;
        s.custom = std::strcmp(attributeOf(attributes, "custom"), "true") == 0;
        s.sync = std::strcmp(attributeOf(attributes, "sync"), "true") == 0;
        // The index is taken before push_back, so it equals the new station's position in the
        // vector.
        size_t index = listing->stations.size();
        // emplace keeps the first entry when a sid repeats. Duplicate sids would leave byId short
        // of kStations, and the run would be skipped.
        listing->byId.emplace(s.sid, index);
        listing->stations.push_back(std::move(s));
        if (!listing->categories.empty()) {
            listing->categories.back().stations.push_back(index);
        }
    }
}

// The body is built once, before timing starts. Each iteration constructs a new parser, parses the
// body and checks that all 5,000 stations and all 200 categories arrived.
void BM_StationList_Parser(benchmark::State& state) {
    const std::string body = stationListDocument();
    for (auto _ : state) {
        OVStationListXMLParser parser;
        parser.parseUtf8(body);
        OVAutoPtr<OVStationListing> listing = parser.stationListing();
        if (listing->stationsById()->count() != static_cast<size_t>(kStations) ||
            listing->allCategories()->count() != static_cast<size_t>(kCategories)) {
            state.SkipWithError("station list not read whole");
            return;
        }
        benchmark::DoNotOptimize(listing.get());
    }
    // This runs after the timed loop, so regenerating the document here only measures its size.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * stationListDocument().size()));
}

// The document is built here, before the helper's timed loop, so building it is not timed.
void BM_StationList_BareExpat(benchmark::State& state) {
    bareExpat(state, stationListDocument());
}

// No character-data handler is installed, so the text between elements is skipped. This pass does
// less than the counting pass, whose handler sums every text run.
void BM_StationList_BareExpatPlainStructs(benchmark::State& state) {
    const std::string document = stationListDocument();
    for (auto _ : state) {
        PlainListing listing;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (parser == nullptr) {
            state.SkipWithError("XML_ParserCreate failed");
            return;
        }
        XML_SetUserData(parser, &listing);
        XML_SetElementHandler(parser, onPlainStart, onEnd);
        // The check fails on a parse error or when the index holds other than 5,000 distinct sids.
        // Either way, the parser is freed before skipping.
        if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) !=
                XML_STATUS_OK ||
            listing.byId.size() != static_cast<size_t>(kStations)) {
            XML_ParserFree(parser);
            state.SkipWithError("station list not read whole");
            return;
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(listing);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// Only the Next track's URL is checked. A null URL means the track was not read whole.
void BM_NextTrack_Parser(benchmark::State& state) {
    std::string document = nextTrackDocument();
    for (auto _ : state) {
        OVTrackXMLParser parser;
        parser.parseUtf8(document);
        if (!parser.nextTrack()->URL()) {
            state.SkipWithError("next track not read");
            return;
        }
        benchmark::DoNotOptimize(parser.nextTrack().get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_NextTrack_BareExpat(benchmark::State& state) {
    bareExpat(state, nextTrackDocument());
}

} // namespace

// The station list runs in milliseconds, the small next-track answer in microseconds.
BENCHMARK(BM_StationList_Parser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationList_BareExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationList_BareExpatPlainStructs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextTrack_Parser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextTrack_BareExpat)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
