/*
 * Holds the six text fields a page-leading store answer adds to the base code and error. Each
 * starts as its own empty string, so readers get an object rather than null until a setter stores
 * something else. The setters replace the whole value and check nothing.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "model/OVStoreResponse.h"

#include <utility>

// A store answer that leads on to store pages: the partner credentials to use and the
// addresses of the page to open in the embedded or in an external browser.
class OVStorePagesResponse : public OVStoreResponse {
public:
    OVStorePagesResponse()
        : partner_(OVString::copy(u"")), type_(OVString::copy(u"")), id_(OVString::copy(u"")),
          externalBrowserURL_(OVString::copy(u"")), embedBrowserURL_(OVString::copy(u"")),
          embedBrowserText_(OVString::copy(u"")) {}

    OVAutoPtr<OVString> partner() const { return partner_; }
    OVAutoPtr<OVString> type() const { return type_; }
    OVAutoPtr<OVString> id() const { return id_; }
    OVAutoPtr<OVString> externalBrowserURL() const { return externalBrowserURL_; }
    OVAutoPtr<OVString> embedBrowserURL() const { return embedBrowserURL_; }
    OVAutoPtr<OVString> embedBrowserText() const { return embedBrowserText_; }
    // A null passed to any setter is stored as is, so the matching getter returns null from then
    // on.
    void setPartner(OVAutoPtr<OVString> value) { partner_ = std::move(value); }
    void setType(OVAutoPtr<OVString> value) { type_ = std::move(value); }
    void setId(OVAutoPtr<OVString> value) { id_ = std::move(value); }
    // The external browser has only an address; it has no text counterpart.
    void setExternalBrowserURL(OVAutoPtr<OVString> value) {
        externalBrowserURL_ = std::move(value);
    }
    // The store parser fills this from the embed-browser element's url attribute and fills the
    // text below from that element's content, at its end tag.
    void setEmbedBrowserURL(OVAutoPtr<OVString> value) { embedBrowserURL_ = std::move(value); }
    void setEmbedBrowserText(OVAutoPtr<OVString> value) { embedBrowserText_ = std::move(value); }

private:
    OVAutoPtr<OVString> partner_;
    OVAutoPtr<OVString> type_;
    OVAutoPtr<OVString> id_;
    OVAutoPtr<OVString> externalBrowserURL_;
    OVAutoPtr<OVString> embedBrowserURL_;
    OVAutoPtr<OVString> embedBrowserText_;
};
