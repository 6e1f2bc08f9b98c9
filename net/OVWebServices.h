#pragma once

#include "foundation/OVArguments.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVInteger.h"
#include "foundation/OVString.h"
#include "model/OVAccountState.h"
#include "model/OVSearchResultsItem.h"
#include "model/OVStation.h"
#include "model/OVTrack.h"
#include "net/OVURLConnection.h"
#include "net/OVURLConnectionDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

class OVBaseXMLParser;
class OVServiceDomains;

// The client's gateway to the service's web API. Each endpoint operation builds its
// request, hands it to the connection layer with a pair of completion callbacks and
// returns at once; the callback parses the answer, stores what the client needs and posts
// exactly one notification of the endpoint's group.
//
// Completion callbacks follow one pattern: the success callback logs its own name at
// info level, parses a text answer with the endpoint's parser, judges it by the envelope
// (envelopeOk / codeIs200) or the HTTP status, stores the result and posts the group's
// Success id (else Failure, with failureCode() as argument where the answer has a code).
// The error callback logs its name at error level and posts the group's FailureNetwork id
// with an OVInteger of the connection layer's error value (networkError()). A request the
// connection layer does not take (no worker thread, an address it cannot split) ends the
// same way with the error value 0; only fire-and-forget reports merely log it.
class OVWebServices : public OVURLConnectionDelegate {
public:
    static OVWebServices* instance();

    // Which of the service's hosts a request goes to.
    enum Host { WWW, Store, Images, Mobile };

    // --- credentials ---

    OVAutoPtr<OVString> accountId() const { return accountId_; }
    void setAccountId(OVAutoPtr<OVString> accountId) { accountId_ = std::move(accountId); }
    OVAutoPtr<OVString> token() const { return token_; }
    OVAutoPtr<OVString> authHeader() const { return authHeader_; }
    // Stores token and the header line "VUZ-Authorization: " + token + "\r\n".
    void setToken(OVAutoPtr<OVString> token);

    // Expires every cookie of "http://" + the www host. Credentials stay as they are.
    void clearCookies();

    // --- artwork shown before the real one arrives ---

    // The placeholder image (loaded through the hook at construction; null without one).
    OVAutoPtr<OVObject> placeholderImage() const { return placeholderImage_; }
    // Sets how the placeholder image is loaded; the image class installs it at start-up.
    using PlaceholderImageLoader = std::function<OVAutoPtr<OVObject>()>;
    static void setPlaceholderImageLoader(PlaceholderImageLoader loader);

    // Turns downloaded picture bytes into the image object that stations and tracks hold.
    // Bytes that do not decode still give an (empty) image. The image class installs it
    // at start-up; without one a picture becomes a plain, empty object.
    using ImageFactory = std::function<OVAutoPtr<OVObject>(const uint8_t* data, size_t length)>;
    static void setImageFactory(ImageFactory factory);
    static OVAutoPtr<OVObject> makeImage(const uint8_t* data, size_t length);

    // --- account (each ends in one notification of its group) ---

    void signIn(const OVString* userName, const OVString* password);
    void fetchWSToken();
    void signUp(OVArguments* fields);
    void fetchSettings();
    void fetchUpdateInfo();
    void setExplicit(bool on);

    // --- listening session ---

    void fetchNextTrack(OVStation* station, OVTrack* lastTrack);
    // Fire-and-forget report that listening stopped.
    void stopSession(OVStation* station, OVTrack* track);
    void changeStation(OVStation* station, OVTrack* track);
    // Fire-and-forget; nothing is sent when an argument (or the account id) is empty.
    void rateTrack(const OVString* pid, const OVString* sid, const OVString* rating);
    void rateArtist(const OVString* artistId, const OVString* sid, const OVString* rating);
    void buildStation(OVSearchResultsItem* item);

    // --- catalogue and info ---

    void fetchStationList();
    // Returns whether a request went out, so that an answer (15, 16 or 17) will follow;
    // a station with no picture to ask for (kind 0, or a description without a picture
    // address) gets none, and nothing is posted for it.
    bool fetchStationImage(OVStation* station);
    void fetchAlbumArt(OVTrack* track);
    void fetchArtistImage(OVTrack* track);
    void fetchTrackInfo(OVTrack* track);
    void fetchAlbumInfo(OVTrack* track);
    void fetchArtistInfo(OVTrack* track);
    void fetchStationDescription(OVStation* station);
    void fetchSearchResults(const OVString* query);

    // --- store ---

    void fetchUpgradeOffers(bool subscriptionInfo);
    void upgrade(const OVString* parameters, bool otaOnly, bool useHttps, bool isCancel);

    // --- support ---

    void uploadLog();
    // The multipart body of the log upload, from the two log files under the device root.
    static OVAutoPtr<OVString> logUploadBody(const OVString* deviceId);
    static constexpr char16_t kLogBoundary[] = u"AaB03x";

    // --- URL and query building ---

    // The absolute URL of scheme (4 https, else http), host, path and extra text, with
    // unsafe characters escaped and without a port. Empty when it cannot be composed.
    static OVAutoPtr<OVString> buildURL(uint32_t scheme, const OVString* host, const OVString* path,
                                        const OVString* extra);
    // "?" + escaped key "=" escaped value pairs joined by "&"; "?" for an empty list.
    static OVAutoPtr<OVString> buildQuery(const OVArguments* arguments);
    // Unsafe characters as %XX (UTF-8 bytes), then : ; = ? @ / # $ & + , escaped too.
    static OVAutoPtr<OVString> escapeQueryText(const OVString* text);

    // --- helpers for the endpoint operations ---

    OVServiceDomains* domains() const { return domains_; }
    OVURLConnection* connection() const { return connection_; }
    OVAutoPtr<OVString> hostFor(Host host) const;

    // A request to one of the service's hosts: url and path are built from scheme, host,
    // path (no leading "/") and the query (may be null), and the authorization header
    // goes along unless withAuth is false. Each returns whether the connection layer took
    // the request; when it did not, nothing will be delivered and the caller reports it
    // (reportNotStarted, or only logNotStarted for fire-and-forget requests).
    struct Request {
        uint32_t scheme = OVURLConnection::SchemeHTTP;
        Host host = WWW;
        const char16_t* path = u"";
        OVAutoPtr<OVString> pathText; // used instead of path when set
        OVAutoPtr<OVArguments> query;
        uint32_t method = OVURLConnection::MethodGET;
        OVAutoPtr<OVString> body;
        OVAutoPtr<OVArguments> headerList;
        bool withAuth = true;
        // The debug line shows the body too, except for bodies too large to repeat.
        bool logBody = true;
        OVAutoPtr<OVObject> context;
    };
    // The URL a request goes to (as the debug line shows it).
    OVAutoPtr<OVString> requestURL(const Request& request) const;
    // The scheme a request goes over: HTTPS whenever it carries a secret (the
    // authorization header while there is a token, a "pw", "password" or "wstoken"
    // parameter in its query, or "wstoken" in its form body), else its own scheme.
    uint32_t schemeFor(const Request& request) const;
    // A by-URL request (an address the service handed out) with the authorization header:
    // while there is a token the header goes along and an http address becomes https
    // (same host, path and query); without a token the address stays as it is and no
    // header is sent.
    struct Address {
        OVAutoPtr<OVString> url;
        OVAutoPtr<OVString> headers;
    };
    Address authorizedAddress(const OVString* url) const;
    // url with an "http://" scheme (any letter case) written as "https://", the rest of
    // the text unchanged; any other text is returned as it is.
    static OVAutoPtr<OVString> overTls(const OVString* url);
    // Whether a form or query text ("a=1&b=2", "?a=1") has a parameter named key.
    static bool hasParameter(std::u16string_view text, std::u16string_view key);
    // A request whose answer is handed over as its UTF-8 bytes, as the XML readers take it.
    [[nodiscard]] bool startTextBody(const Request& request,
                                     OVURLConnection::BodyCallback onSuccess,
                                     OVURLConnection::ErrorCallback onError);
    [[nodiscard]] bool startStatus(const Request& request,
                                   OVURLConnection::StatusCallback onSuccess,
                                   OVURLConnection::ErrorCallback onError);
    [[nodiscard]] bool startBytes(const Request& request, OVURLConnection::DataCallback onSuccess,
                                  OVURLConnection::ErrorCallback onError);
    [[nodiscard]] bool startNone(const Request& request);

    // Ends an operation whose request was not taken as a transport failure would: logs
    // "<operation>: the request could not be started" and calls the operation's error
    // callback with the error value 0 and the request's context, so that the operation
    // still posts its one notification (its group's FailureNetwork id).
    void reportNotStarted(const char16_t* operation, OVURLConnection::ErrorCallback onError,
                          OVObject* context);
    // The log line alone, for requests whose outcome nobody waits for.
    static void logNotStarted(const char16_t* operation);

    // The envelope tests of the callbacks.
    static bool envelopeOk(const OVBaseXMLParser& parser);
    static bool codeIs200(const OVBaseXMLParser& parser);
    // The answer's code as a notification argument (0 when missing or not a number).
    static OVAutoPtr<OVInteger> failureCode(const OVBaseXMLParser& parser);
    // The connection layer's error value as a notification argument.
    static OVAutoPtr<OVInteger> networkError(uint32_t error);
    // Posts id with argument on the default notification centre.
    static void post(uint32_t id, OVObject* argument);

    // A request parsed by a callback counts as read only when the reader ran and the
    // document was well formed: a truncated answer is never taken for a whole one.
    static bool parsedWhole(const OVBaseXMLParser& parser, bool parsed);

    // --- state ---

    OVAccountState* accountState() const { return accountState_.get(); }

    // The next-track flow: the dictionary last handed on, and the half-built result while
    // an advertisement slot is resolved.
    OVAutoPtr<OVDictionary> nextTrackResult;
    OVAutoPtr<OVTrack> pendingTrack;
    uint32_t spotIsOnDeck = 0;
    OVAutoPtr<OVString> pendingUpnext;
    OVAutoPtr<OVString> pendingSkips;

    // A separate client on the given connection and domains (tests). Without an account
    // state of its own it gets a fresh one.
    OVWebServices(OVURLConnection* connection, OVServiceDomains* domains,
                  OVAutoPtr<OVAccountState> accountState = nullptr);
    ~OVWebServices();
    OVWebServices(const OVWebServices&) = delete;
    OVWebServices& operator=(const OVWebServices&) = delete;

    // The description of one of a track's three info pages (defined with them).
    struct InfoPage;

    // --- completion callbacks (called by the connection layer on the main thread) ---

    void onSignInSuccess(uint32_t status, OVObject* context);
    void onSignInError(uint32_t error, OVObject* context);
    void onTokenSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onTokenError(uint32_t error, OVObject* context);
    void onSignUpSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onSignUpError(uint32_t error, OVObject* context);
    void onFetchUpdateInfoSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onFetchUpdateInfoError(uint32_t error, OVObject* context);
    void onFetchSettingsSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onFetchSettingsError(uint32_t error, OVObject* context);
    void onSetExplicitSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onSetExplicitError(uint32_t error, OVObject* context);

    void onNextTrackSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onNextAdSpotSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onNextTrackError(uint32_t error, OVObject* context);
    void onChangeStationSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onChangeStationError(uint32_t error, OVObject* context);
    void onBuildStationSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onBuildStationError(uint32_t error, OVObject* context);

    void onFetchStationListSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onFetchStationListError(uint32_t error, OVObject* context);
    void onStationImageSuccess(const uint8_t* data, const uint32_t* length, uint32_t status,
                               OVObject* context);
    void onStationImageError(uint32_t error, OVObject* context);
    void onAlbumArtSuccess(const uint8_t* data, const uint32_t* length, uint32_t status,
                           OVObject* context);
    void onAlbumArtError(uint32_t error, OVObject* context);
    void onArtistImageSuccess(const uint8_t* data, const uint32_t* length, uint32_t status,
                              OVObject* context);
    void onArtistImageError(uint32_t error, OVObject* context);
    void onTrackInfoSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onTrackInfoError(uint32_t error, OVObject* context);
    void onAlbumInfoSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onAlbumInfoError(uint32_t error, OVObject* context);
    void onArtistInfoSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onArtistInfoError(uint32_t error, OVObject* context);
    void onStationDescriptionSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onStationDescriptionError(uint32_t error, OVObject* context);
    void onFetchSearchResultsSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onFetchSearchResultsError(uint32_t error, OVObject* context);

    void onFetchUpgradeOffersSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onFetchUpgradeOffersError(uint32_t error, OVObject* context);
    void onUpgradeSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onUpgradeError(uint32_t error, OVObject* context);

    void onUploadLogSuccess(std::string_view body, uint32_t status, OVObject* context);
    void onUploadLogError(uint32_t error, OVObject* context);

private:
    struct Prepared;
    Prepared prepare(const Request& request) const;
    bool hasToken() const;

    // The client-settings body; with the account id for the settings fetch.
    OVAutoPtr<OVString> settingsBody(bool withAccountId) const;
    // Reads a client-settings answer into the update information (and returns the parser's
    // findings for the settings fetch).
    struct Settings;
    Settings readSettings(std::string_view body);

    OVAutoPtr<OVArguments> sessionReport(OVStation* station, OVTrack* track,
                                         std::u16string_view end) const;
    void rate(std::u16string_view element, std::u16string_view idAttribute, const OVString* id,
              const OVString* sid, const OVString* rating);
    // Sends an advertisement's impression report, when it has one.
    void reportImpression(const OVTrack* ad);
    // Fetches an advertisement slot's URL; its answer completes the next-track result.
    void fetchAdSpot(const OVTrack* spot);
    void finishNextTrack(bool success, int32_t code);

    // The picture request of a station; may first ask for the station's description.
    // Returns whether a request was sent.
    bool requestStationImage(OVStation* station, bool mayFetchDescription);
    void requestStationDescription(OVStation* station, OVObject* requester);
    // Whether an image field still holds the placeholder (or nothing).
    bool lacksArtwork(const OVAutoPtr<OVObject>& image) const;

    // The shared steps of the three info pages.
    void fetchInfoPage(const InfoPage& page, OVTrack* track);
    void onInfoPageSuccess(const InfoPage& page, std::string_view body, uint32_t status,
                           OVObject* context);
    void onInfoPageError(const InfoPage& page, OVObject* context);

    OVAutoPtr<OVString> token_;
    OVAutoPtr<OVString> authHeader_;
    OVAutoPtr<OVObject> placeholderImage_;
    OVURLConnection* connection_;
    OVServiceDomains* domains_;
    OVAutoPtr<OVAccountState> accountState_;
    OVAutoPtr<OVString> accountId_;
};
