/*
 * Wraps one libcurl easy handle per client for talking to the test service. The handle is kept
 * across requests with the in-memory cookie engine switched on, so cookies set at sign-in go out
 * again on later calls. perform() routes every host name through the service's connect-to entries,
 * checks TLS against its CA file and collects the body and header lines into a Response. It then
 * frees its per-call lists and detaches them from the handle. signIn() logs in, decodes the "A"
 * cookie and fetches a token, which auth() then sends as a header. The Response helpers parse the
 * body as XML again on each call.
 */
#include "tests/service/ServiceTestClient.h"

#include "service/Base64.h"

#include <curl/curl.h>
#include <stdexcept>

namespace servicetest {

namespace {

// Appends each chunk to the std::string given as WRITEDATA. Returning the full size tells libcurl
// every byte was taken; any other value would abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// libcurl passes one header line per call, including the status line and the blank line that ends
// the head. Trailing CR and LF are stripped, and the blank line is then dropped.
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (!line.empty()) {
        static_cast<std::vector<std::string>*>(target)->push_back(line);
    }
    return size * count;
}

// The unsigned char cast keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Matches "name:" case-insensitively at the start of each line, and the first match wins. Leading
// spaces of the value are trimmed, so "content-range: bytes 0-9/50" gives "bytes 0-9/50". A
// missing header returns an empty string, the same as an empty value.
std::string ServiceTestClient::Response::header(const std::string& name) const {
    std::string wanted = lower(name) + ":";
    for (const auto& line : headers) {
        if (lower(line).rfind(wanted, 0) == 0) {
            std::string value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ') {
                value.erase(0, 1);
            }
            return value;
        }
    }
    return {};
}

// A body that fails to parse yields an empty element list rather than an error.
std::vector<service::SimpleXml::Element> ServiceTestClient::Response::xml() const {
    // Documents may start with a line the client skips; the XML reader copes with the
    // declaration, so the whole body is read.
    return service::SimpleXml::parse(body).value_or(std::vector<service::SimpleXml::Element>{});
}

// Missing pieces come back as bracketed placeholder text, so a failed expectation prints what was
// absent instead of an empty string.
std::string ServiceTestClient::Response::attribute(const std::string& element,
                                                   const std::string& name) const {
    auto elements = xml();
    const auto* found = service::SimpleXml::find(elements, element);
    if (!found) {
        return "<missing element " + element + ">";
    }
    auto it = found->attributes.find(name);
    return it == found->attributes.end() ? "<missing attribute " + name + ">" : it->second;
}

std::string ServiceTestClient::Response::text(const std::string& element) const {
    auto elements = xml();
    const auto* found = service::SimpleXml::find(elements, element);
    // Same placeholder rule as attribute() when the element is absent.
    return found ? found->text : "<missing element " + element + ">";
}

ServiceTestClient::ServiceTestClient(const testsupport::ServiceProcess& serviceProcess)
    : service(serviceProcess) {
    curl = curl_easy_init();
    // An empty COOKIEFILE turns on libcurl's cookie engine without reading any file.
    if (!curl || curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "") != CURLE_OK) {
        throw std::runtime_error("cannot set up libcurl");
    }
}

ServiceTestClient::~ServiceTestClient() {
    curl_easy_cleanup(curl);
}

std::string ServiceTestClient::url(const std::string& prefix, const std::string& path,
                                   bool https) const {
    return std::string(https ? "https://" : "http://") + prefix + service.domain() + "/" + path;
}

ServiceTestClient::Response ServiceTestClient::get(const std::string& url,
                                                   std::vector<std::string> headers,
                                                   const std::string& range) {
    // A GET carries no body, and an empty range means the whole resource.
    return perform("GET", url, {}, headers, range);
}

ServiceTestClient::Response ServiceTestClient::post(const std::string& url, const std::string& body,
                                                    std::vector<std::string> headers) {
    return perform("POST", url, body, headers, {});
}

// The handle is reused, so every option a previous call could have left set is set again here.
// RANGE is cleared with nullptr, and HTTPGET undoes an earlier POST.
ServiceTestClient::Response ServiceTestClient::perform(const std::string& method,
                                                       const std::string& url,
                                                       const std::string& body,
                                                       const std::vector<std::string>& headers,
                                                       const std::string& range) {
    Response response;
    struct curl_slist* connectTo = nullptr;
    for (const auto& entry : service.connectToEntries()) {
        connectTo = curl_slist_append(connectTo, entry.c_str());
    }
    struct curl_slist* headerList = nullptr;
    for (const auto& header : headers) {
        headerList = curl_slist_append(headerList, header.c_str());
    }
    bool ok =
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_CAINFO, service.caFile().c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str()) == CURLE_OK;
    // libcurl reads POSTFIELDS from body's buffer during perform without copying it, which holds
    // because body outlives the call. The explicit size lets bodies containing NUL bytes through.
    if (method == "POST") {
        ok = ok && curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) ==
                 CURLE_OK;
    } else {
        ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    // Any failed setopt is reported as CURLE_FAILED_INIT without attempting the request.
    CURLcode result = ok ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
    response.curlCode = result;
    // status is filled in only when the transfer itself succeeded.
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    }
    // The lists are freed just below, so the handle is detached from them first and no later call
    // sees freed memory.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, nullptr);
    curl_slist_free_all(headerList);
    curl_slist_free_all(connectTo);
    return response;
}

// Returns the decoded "A" cookie, for example "1001", or an empty string on any failure. On a
// first sign-in auth() adds no header because no token is held yet. The login result must be 200,
// and the token answer must have status "ok".
std::string ServiceTestClient::signIn(const std::string& user, const std::string& password) {
    auto login =
        get(url("www.", "wsv1/auth/login?un=" + user + "&pw=" + password + "&al=1", true), auth());
    if (login.status != 200) {
        return {};
    }
    // The login answer sets cookie "A". It is read from the handle's cookie engine and
    // Base64-decoded.
    auto decoded = service::Base64::decode(cookie("A"));
    auto token = get(url("www.", "wsv1/auth/wstoken", true), auth());
    if (!decoded || token.attribute("Response", "status") != "ok") {
        return {};
    }
    // Kept so that later calls passing auth() send this token.
    currentToken = token.text("WSToken");
    return *decoded;
}

std::vector<std::string> ServiceTestClient::auth() const {
    if (currentToken.empty()) {
        return {};
    }
    // No header at all is sent until a token exists.
    return {"VUZ-Authorization: " + currentToken};
}

std::string ServiceTestClient::cookie(const std::string& name) const {
    struct curl_slist* cookies = nullptr;
    // COOKIELIST hands back a fresh list, which is freed at the end.
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) {
        return {};
    }
    std::string value;
    // Every cookie is scanned, and a later match overwrites an earlier one.
    for (auto* item = cookies; item; item = item->next) {
        // Netscape format: domain, subdomains, path, secure, expiry, name, value (tabs).
        std::string line = item->data;
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            size_t tab = line.find('\t', start);
            fields.push_back(
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        // Only lines that split into exactly seven fields are considered. For a cookie named A
        // with value MTAwMQ==, fields[5] is "A" and fields[6] is "MTAwMQ==".
        if (fields.size() == 7 && fields[5] == name) {
            value = fields[6];
        }
    }
    curl_slist_free_all(cookies);
    return value;
}

} // namespace servicetest
