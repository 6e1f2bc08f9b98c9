/*
 * Works the process's cookie store through libcurl: the cookies live in the object
 * HttpShare::instance() returns, and each call makes a temporary easy handle attached to it, reads
 * or writes the store through CURLINFO_COOKIELIST or CURLOPT_COOKIELIST, and frees the handle on
 * return. Reading parses every store line with CookieLine and filters by CookieLine::matches;
 * writing turns script cookie data into a CookieLine and hands its store line to libcurl.
 */
#include "platform/http/HttpCookies.h"

#include "platform/http/CookieLine.h"
#include "platform/http/HttpShare.h"
#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Lets unique_ptr free the easy handle on every return path.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// A handle on the shared store; the store itself lives in the share.
std::unique_ptr<CURL, EasyDeleter> storeHandle(const std::shared_ptr<HttpShare>& share) {
    // Nothing when a handle cannot be made or attached; callers then return empty, false or do
    // nothing.
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle || !share->attach(handle.get(), false)) {
        return nullptr;
    }
    return handle;
}

std::vector<CookieLine> allCookies(CURL* handle) {
    std::vector<CookieLine> cookies;
    curl_slist* list = nullptr;
    // Lines fromStoreLine rejects, such as comments, are skipped; the list is freed once its lines
    // are copied.
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return cookies;
    }
    for (curl_slist* item = list; item != nullptr; item = item->next) {
        if (auto cookie = CookieLine::fromStoreLine(item->data)) {
            cookies.push_back(std::move(*cookie));
        }
    }
    curl_slist_free_all(list);
    return cookies;
}

} // namespace

std::string HttpCookies::cookieString(std::string_view url) {
    auto parts = HttpUrl::split(url);
    std::shared_ptr<HttpShare> share = HttpShare::instance();
    auto handle = parts ? storeHandle(share) : nullptr;
    if (!handle) {
        return {};
    }
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::vector<CookieLine> cookies = allCookies(handle.get());
    // Pointers into cookies, which stays unchanged until the string is built.
    std::vector<const CookieLine*> chosen;
    for (const CookieLine& cookie : cookies) {
        if (cookie.matches(parts->host, parts->pathAndQuery, parts->https, now)) {
            chosen.push_back(&cookie);
        }
    }
    // The order a request sends them in: the most specific path first.
    std::stable_sort(chosen.begin(), chosen.end(), [](const CookieLine* a, const CookieLine* b) {
        // Stable, so cookies with equal path lengths keep store order; a "/a/b" cookie x=1 and a
        // "/" cookie y=2 give "x=1; y=2".
        return a->path.size() > b->path.size();
    });
    std::string text;
    for (const CookieLine* cookie : chosen) {
        if (!text.empty()) {
            text += "; ";
        }
        text += cookie->name + "=" + cookie->value;
    }
    return text;
}

bool HttpCookies::setCookie(std::string_view url, std::string_view name, std::string_view data) {
    auto parts = HttpUrl::split(url);
    if (!parts) {
        return false;
    }
    // The cookie is checked before a handle is made, so unacceptable data returns false without
    // touching the store.
    auto cookie = CookieLine::fromCookieData(parts->host, parts->pathAndQuery, name, data,
                                             static_cast<int64_t>(std::time(nullptr)));
    std::shared_ptr<HttpShare> share = HttpShare::instance();
    auto handle = cookie ? storeHandle(share) : nullptr;
    if (!handle) {
        return false;
    }
    std::string line = cookie->toStoreLine();
    // libcurl takes a tab-separated store line here as a cookie to add.
    return curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
}

void HttpCookies::clearAll() {
    std::shared_ptr<HttpShare> share = HttpShare::instance();
    // "ALL" tells libcurl to drop every cookie it holds; the result is not checked.
    if (auto handle = storeHandle(share)) {
        (void)curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, "ALL");
    }
}

} // namespace platform
