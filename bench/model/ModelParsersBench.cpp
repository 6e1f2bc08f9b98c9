// The response parsers on their two busiest documents — the station list of a large
// account and a next-track answer — each beside a bare expat pass over the same bytes in
// the same run. The bare pass only counts elements and attributes; the difference is what
// our layers cost: the UTF-16 hand-over, the name and attribute look-ups and building the
// models.
#include "model/OVStationListXMLParser.h"
#include "model/OVTrackXMLParser.h"
#include "platform/text/TextCodec.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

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
        doc += "<Category name=\"Genre " + std::to_string(c) + " &amp;amp; More\" sid=\"cat/" +
               std::to_string(c) + "\">\n";
        for (int s = 0; s < perCategory; ++s, ++station) {
            const char* type = station % 4 == 0   ? ""
                               : station % 4 == 1 ? "artist:a-1234"
                               : station % 4 == 2 ? "artistMix"
                                                  : "stations/genre/x";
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

struct ExpatCounts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t textBytes = 0;
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto* counts = static_cast<ExpatCounts*>(data);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        ++counts->attributes;
    }
}

void XMLCALL onEnd(void*, const XML_Char*) {}

void XMLCALL onText(void* data, const XML_Char*, int length) {
    static_cast<ExpatCounts*>(data)->textBytes += static_cast<size_t>(length);
}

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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_StationList_Parser(benchmark::State& state) {
    std::u16string body = platform::TextCodec::utf8ToUtf16(stationListDocument());
    for (auto _ : state) {
        OVStationListXMLParser parser;
        parser.parse(body.c_str());
        OVAutoPtr<OVStationListing> listing = parser.stationListing();
        if (listing->stationsById()->count() != static_cast<size_t>(kStations) ||
            listing->allCategories()->count() != static_cast<size_t>(kCategories)) {
            state.SkipWithError("station list not read whole");
            return;
        }
        benchmark::DoNotOptimize(listing.get());
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * stationListDocument().size()));
}

void BM_StationList_BareExpat(benchmark::State& state) {
    bareExpat(state, stationListDocument());
}

void BM_NextTrack_Parser(benchmark::State& state) {
    std::string document = nextTrackDocument();
    std::u16string body = platform::TextCodec::utf8ToUtf16(document);
    for (auto _ : state) {
        OVTrackXMLParser parser;
        parser.parse(body.c_str());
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

BENCHMARK(BM_StationList_Parser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationList_BareExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextTrack_Parser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextTrack_BareExpat)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
