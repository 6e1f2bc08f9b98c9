/*
 * Builds and runs the service process. create opens the data folder, certificate authority,
 * database and audio synthesizer, registers the handler groups in a fixed order and binds an HTTP
 * and an HTTPS listener to 127.0.0.1. Both listeners route every GET, DELETE and POST through
 * serve, which copies the library request into a ServiceRequest, calls answer and writes the
 * ServiceResponse back, cutting it to a single byte range when one is asked for. answer records
 * the request, takes any injected fault for its host and path, offers it to each handler until one
 * claims it, and lets the fault override the result. start must follow a successful create; stop,
 * also run by the destructor, stops both listeners and joins their threads.
 */
#include "service/ServiceServer.h"
#include "service/ByteRange.h"
#include "service/GuardedServer.h"
#include "service/GuardedTlsServer.h"
#include "service/HeaderText.h"
#include "service/HostName.h"
#include "service/LogRedaction.h"

#include "service/AccountHandlers.h"
#include "service/AdminHandlers.h"
#include "service/CatalogueHandlers.h"
#include "service/MediaHandlers.h"
#include "service/SessionHandlers.h"
#include "service/StoreHandlers.h"
#include "service/XmlText.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <iostream>

namespace service {

namespace {

// Largest request body accepted, 8 MiB (8,388,608 bytes); both the library's payload limit and the
// streaming POST reader below are held to it.
constexpr size_t maximumBody = 8 * 1024 * 1024;

// The body of a fault that names a code, in the document the endpoint normally answers.
std::string documentForCode(const std::string& path, int code) {
    // Shared inner element for every fault document below; only the wrapping element and its code
    // attribute differ per endpoint.
    const std::string error =
        "<error icon=\"alert.png\" icon-location=\"top-center\">Injected failure</error>";
    // serve has already removed the leading slash, so rfind(..., 0) == 0 is a prefix test that
    // also matches longer paths. Both offer endpoints answer with the same subscriptionOffers
    // document.
    if (path.rfind("store/api/UpgradeOffers.do", 0) == 0 ||
        path.rfind("store/api/SubscriptionInfo.do", 0) == 0) {
        return XmlText::declaration() + "<subscriptionOffers code=\"" + std::to_string(code) +
               "\">" + error + "</subscriptionOffers>\n";
    }
    if (path.rfind("store/api/Upgrade.do", 0) == 0) {
        return XmlText::declaration() + "<upgradeResponse code=\"" + std::to_string(code) + "\">" +
               error + "</upgradeResponse>\n";
    }
    if (path.rfind("store/api/Cancel.do", 0) == 0) {
        return XmlText::declaration() + "<cancelResponse code=\"" + std::to_string(code) + "\">" +
               error + "</cancelResponse>\n";
    }
    // Registration faults carry the code twice: on the envelope and again as Code and Msg children
    // inside it.
    if (path.rfind("register/api/Register.do", 0) == 0) {
        return XmlText::envelope(code, "Injected failure",
                                 "<Code>" + std::to_string(code) +
                                     "</Code><Msg>Injected failure</Msg>");
    }
    // Any other path, including paths on hosts that never serve XML, gets the plain envelope with
    // just the code and message.
    return XmlText::envelope(code, "Injected failure");
}

// Applies a single "bytes=" range to a whole body. Returns false when the range cannot
// be satisfied; several ranges are answered with the whole body.
bool applyRange(const std::string& header, ServiceResponse& response) {
    // ByteRange judges the header against the full body length; for a 1000-byte body, bytes=0-99
    // yields first 0 and last 99.
    const auto range = ByteRange::of(header, response.body.size());
    if (range.outcome == ByteRange::Outcome::Unsatisfiable) {
        return false;
    }
    // Whole leaves the body and status untouched; per the comment above, this is also the answer
    // when several ranges are named.
    if (range.outcome == ByteRange::Outcome::Whole) {
        return true;
    }
    // Content-Range is built from the full size before the body is cut, giving for example bytes
    // 0-99/1000.
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                       std::to_string(range.last) + "/" +
                                                       std::to_string(response.body.size()));
    // last is inclusive, hence the +1: the range 0-99 keeps 100 bytes.
    response.body = response.body.substr(range.first, range.last - range.first + 1);
    response.status = 206;
    return true;
}

} // namespace

// Stopping here joins the listener threads before the members their handlers use are destroyed.
ServiceServer::~ServiceServer() {
    stop();
}

std::unique_ptr<ServiceServer> ServiceServer::create(const Options& options, std::string& error) {
    // The constructor is private, so create is the only way to build a server; it returns null
    // with error set at the first step that fails.
    std::unique_ptr<ServiceServer> server(new ServiceServer());
    server->options = options;
    // The folder holds the accounts with their passwords, the tokens and the CA key: only
    // its owner may look inside. A folder that already existed is left as its owner made it.
    std::error_code fsError;
    // create_directories returns false when the folder already exists, so permissions are narrowed
    // only on a folder made here.
    const bool created = std::filesystem::create_directories(options.dataFolder, fsError);
    if (!fsError && created) {
        std::filesystem::permissions(options.dataFolder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, fsError);
    }
    // An error from either creating the folder or restricting its permissions ends creation.
    if (fsError) {
        error = "cannot create " + options.dataFolder.string() + ": " + fsError.message();
        return nullptr;
    }
    // The authority must open first: its server certificate and key are needed to build the HTTPS
    // listener below.
    server->authority =
        CertificateAuthority::open(options.dataFolder / "tls", options.domain, error);
    if (!server->authority) {
        return nullptr;
    }
    server->database = ServiceDatabase::open(options.dataFolder / "service.sqlite", error);
    if (!server->database) {
        return nullptr;
    }
    // Without an explicit cache the synthesized audio goes into an audio subfolder of the data
    // folder.
    auto cache = options.audioCache.empty() ? options.dataFolder / "audio" : options.audioCache;
    server->audio = std::make_unique<AudioSynth>(cache, options.trackSeconds);
    // context holds the database and synthesizer it is given; it is declared after them, so it is
    // destroyed before they are.
    server->context =
        std::make_unique<ServiceContext>(options.domain, *server->database, *server->audio);

    auto& ctx = *server->context;
    // answer walks handlers in this order and the first that accepts a request wins, so
    // AdminHandlers sees every request before the other groups.
    server->handlers.push_back(std::make_unique<AdminHandlers>(ctx));
    server->handlers.push_back(std::make_unique<AccountHandlers>(ctx));
    server->handlers.push_back(std::make_unique<SessionHandlers>(ctx));
    server->handlers.push_back(std::make_unique<StoreHandlers>(ctx));
    server->handlers.push_back(std::make_unique<MediaHandlers>(ctx));
    server->handlers.push_back(std::make_unique<CatalogueHandlers>(ctx));

    server->http = std::make_unique<GuardedServer>();
    server->https = std::make_unique<GuardedTlsServer>(server->authority->serverCertificate(),
                                                       server->authority->serverKey());
    // The listener reports itself invalid when it could not be set up from the authority's
    // certificate and key; creation stops there.
    if (!server->https->is_valid()) {
        error = "the TLS listener could not be set up";
        return nullptr;
    }
    // Both listeners get identical routes; only the scheme string passed through to the handlers
    // tells them apart.
    server->install(*server->http, "http");
    server->install(*server->https, "https");
    // Port 0 lets the library pick any free port and returns it; otherwise the requested port
    // comes back on success and -1 on failure. Any result of 0 or less is treated below as a
    // failed bind.
    auto bind = [](httplib::Server& s, int port) {
        return port == 0 ? s.bind_to_any_port("127.0.0.1")
                         : (s.bind_to_port("127.0.0.1", port) ? port : -1);
    };
    server->boundHttpPort = bind(*server->http, options.httpPort);
    server->boundHttpsPort = bind(*server->https, options.httpsPort);
    // A failed bind or a failed widenBacklog on either listener ends creation with one message
    // naming the requested ports, which are 0 when any port was asked for.
    if (server->boundHttpPort <= 0 || server->boundHttpsPort <= 0 ||
        !server->http->widenBacklog() || !server->https->widenBacklog()) {
        error = "cannot listen on 127.0.0.1 (ports " + std::to_string(options.httpPort) + " and " +
                std::to_string(options.httpsPort) + ")";
        return nullptr;
    }
    ctx.setStreamBase(options.streamBase.empty()
                          ? "http://127.0.0.1:" + std::to_string(server->boundHttpPort)
                          : options.streamBase);
    // Advertisements are fetched with the listener's token: by default over TLS (the
    // certificate names 127.0.0.1 too); a stream base given explicitly serves them as well.
    ctx.setSecureStreamBase(options.streamBase.empty()
                                ? "https://127.0.0.1:" + std::to_string(server->boundHttpsPort)
                                : options.streamBase);
    return server;
}

std::string ServiceServer::connectTo() const {
    std::string entries;
    for (const char* prefix : {"www.", "store.", "images.", "m."}) {
        std::string host = prefix + options.domain;
        for (auto [port, real] : {std::pair{80, boundHttpPort}, std::pair{443, boundHttpsPort}}) {
            if (!entries.empty()) {
                entries += ',';
            }
            entries += host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(real);
        }
    }
    return entries;
}

void ServiceServer::install(httplib::Server& server, const std::string& scheme) {
    // Applied to each listener before any route, so the library refuses larger payloads on every
    // method.
    server.set_payload_max_length(maximumBody);
    // Idle keep-alive connections are closed after 5 seconds.
    server.set_keep_alive_timeout(5);
    // GET and DELETE bodies arrive already read into req.body; only POST streams its body through
    // a content reader.
    server.Get(".*", [this, scheme](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, scheme, req.body);
    });
    server.Delete(".*", [this, scheme](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, scheme, req.body);
    });
    server.Post(".*", [this, scheme](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
        // The library would parse multipart bodies itself and drop malformed ones before
        // they reach us; the request object is ours (only handed over as const), so the
        // content type is hidden while the raw body is read and then put back.
        if (req.get_header_value<uint64_t>("Content-Length") > maximumBody) {
            // The announced length is checked before anything is read, so an oversized upload gets
            // 413 without being buffered.
            res.status = 413;
            res.set_content(XmlText::envelope(413, "The body is too large"),
                            "text/xml; charset=utf-8");
            return;
        }
        auto& mutableRequest = const_cast<httplib::Request&>(req);
        std::string contentType = req.get_header_value("Content-Type");
        bool multipart = HeaderText::lower(contentType).rfind("multipart/", 0) == 0;
        if (multipart) {
            mutableRequest.headers.erase("Content-Type");
            mutableRequest.headers.emplace("Content-Type", "application/octet-stream");
        }
        std::string body;
        // Sized once from the announced length (already bounded above) instead of doubling.
        body.reserve(static_cast<size_t>(req.get_header_value<uint64_t>("Content-Length")));
        // The callback returns false once the collected body passes maximumBody, which stops the
        // read. This also catches bodies longer than their announced length; complete is then
        // false, as it is when reading fails.
        bool complete = reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return body.size() <= maximumBody;
        });
        // The original Content-Type is restored before either outcome is answered, so handlers see
        // the multipart type the client sent.
        if (multipart) {
            mutableRequest.headers.erase("Content-Type");
            mutableRequest.headers.emplace("Content-Type", contentType);
        }
        if (!complete) {
            res.status = 400;
            res.set_content(XmlText::envelope(400, "The body could not be read"),
                            "text/xml; charset=utf-8");
            return;
        }
        serve(req, res, scheme, std::move(body));
    });
    // Any exception escaping a handler becomes a 500 envelope; the exception itself is discarded.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content(XmlText::envelope(500, "Internal error"), "text/xml; charset=utf-8");
        });
    // A response that already has a body, such as the 413 and 400 envelopes above or a handler's
    // 404, is left alone. An empty one gets an envelope carrying its status.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& res) {
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.set_content(XmlText::envelope(res.status, "Bad request"), "text/xml; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

ServiceHost ServiceServer::hostOf(const std::string& hostName) const {
    if (hostName == "www." + options.domain) {
        return ServiceHost::Www;
    }
    if (hostName == "store." + options.domain) {
        return ServiceHost::Store;
    }
    if (hostName == "images." + options.domain) {
        return ServiceHost::Images;
    }
    if (hostName == "m." + options.domain) {
        return ServiceHost::Mobile;
    }
    return ServiceHost::Other;
}

void ServiceServer::serve(const httplib::Request& req, httplib::Response& res,
                          const std::string& scheme, std::string body) {
    ServiceRequest request;
    request.method = req.method;
    request.scheme = scheme;
    request.hostName = HostName::of(req.get_header_value("Host"));
    request.host = hostOf(request.hostName);
    // Handlers compare paths without the leading slash, e.g. wsv1/session/next2; a bare / becomes
    // the empty path.
    request.path = req.path.size() > 0 && req.path[0] == '/' ? req.path.substr(1) : req.path;
    request.target = req.target;
    for (const auto& [key, value] : req.params) {
        request.query.emplace(key, value);
    }
    // Connection details stored among the headers under these names are skipped, leaving only the
    // client's headers with lower-cased names. The peer address travels in remoteAddress instead.
    for (const auto& [name, value] : req.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
            request.headers.emplace_back(HeaderText::lower(name), value);
        }
    }
    request.body = std::move(body);
    request.remoteAddress = req.remote_addr;

    ServiceResponse response;
    answer(request, response);

    // Ranges are cut only from a full 200 answer, and only when the library also parsed the Range
    // header into req.ranges.
    if (response.status == 200 && req.has_header("Range") && !req.ranges.empty()) {
        if (!applyRange(req.get_header_value("Range"), response)) {
            response.headers.emplace_back("Content-Range",
                                          "bytes */" + std::to_string(response.body.size()));
            response.setXml(XmlText::envelope(416, "Range not satisfiable"), 416);
        }
        // The ranges were applied here; the library must not cut the body again.
        const_cast<httplib::Request&>(req).ranges.clear();
    }
    // One line per request goes to stderr, with the target passed through LogRedaction first.
    std::cerr << "orvella-service: " << request.method << " " << scheme << "://" << request.hostName
              << LogRedaction::target(req.target) << " -> "
              << (response.drop ? "dropped" : std::to_string(response.status)) << "\n";

    // Headers are copied before the drop check, so even a dropped response sends them.
    for (const auto& [name, value] : response.headers) {
        res.set_header(name, value);
    }
    if (response.drop) {
        // Announce a body and then break the connection before sending any of it.
        res.status = 200;
        // The provider announces 1024 bytes and fails on its first call, so the client receives
        // the headers and then a broken connection.
        res.set_content_provider(1024, "text/xml",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    res.status = response.status;
    res.set_content(response.body, response.contentType);
}

// The fault's forms are taken in a fixed precedence: drop, a literal body, a malformed document, a
// code document, then a bare status. Only the first that is set shapes the response, and the body
// forms default to status 200. A status-only fault keeps the handler's body and replaces its
// status, so a handler's 200 answer can become 503 with the same body.
void ServiceServer::applyFault(const FaultInjector::Fault& fault, const ServiceRequest& request,
                               ServiceResponse& response) {
    if (fault.drop) {
        response.drop = true;
        return;
    }
    if (fault.body) {
        response.setText(*fault.body, "text/xml; charset=utf-8", fault.status.value_or(200));
    } else if (fault.malformed) {
        response.setText("<<this is not an XML document & never was", "text/xml; charset=utf-8",
                         fault.status.value_or(200));
    } else if (fault.code) {
        response.setXml(documentForCode(request.path, *fault.code), fault.status.value_or(200));
    } else if (fault.status) {
        response.status = *fault.status;
    }
}

void ServiceServer::answer(ServiceRequest& request, ServiceResponse& response) {
    // Admin paths are neither recorded nor subject to faults, so injected faults cannot block the
    // administration endpoints.
    const bool admin = AdminHandlers::isAdminPath(request.path);
    std::optional<FaultInjector::Fault> fault;
    if (!admin) {
        context->requests.record(request);
        // The label is chosen by the numeric ServiceHost value, so this table must follow the
        // enum's order with one entry per value.
        static const char* labels[] = {"www", "store", "images", "m", ""};
        fault = context->faults.take(labels[static_cast<int>(request.host)], request.path);
        // The delay blocks this listener's worker thread before any handler runs.
        if (fault && fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
    }
    // Faults that replace the answer skip the handlers entirely, so handler side effects such as
    // recorded plays do not happen. A fault with only a status or a delay still runs the handlers
    // first.
    bool changesAnswer = fault && (fault->drop || fault->body || fault->malformed || fault->code);
    if (!changesAnswer) {
        bool handled = false;
        for (auto& handler : handlers) {
            if (handler->handle(request, response)) {
                handled = true;
                break;
            }
        }
        // A request no handler group claims gets a 404 envelope with a matching HTTP status.
        if (!handled) {
            response.setXml(XmlText::envelope(404, "No such endpoint"), 404);
        }
    }
    if (fault) {
        applyFault(*fault, request, response);
    }
}

void ServiceServer::start() {
    threads.emplace_back([this] { http->listen_after_bind(); });
    threads.emplace_back([this] { https->listen_after_bind(); });
    // The listeners only count as running once their loops have started; a stop before
    // that would be lost, and the addresses are announced only when requests are served.
    for (int i = 0; i < 2000 && !(http->is_running() && https->is_running()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServiceServer::stop() {
    // The null checks let the destructor run after a create that failed before the listeners were
    // built.
    if (http) {
        http->stop();
    }
    if (https) {
        https->stop();
    }
    for (auto& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    // A second stop finds no threads to join.
    threads.clear();
}

} // namespace service
