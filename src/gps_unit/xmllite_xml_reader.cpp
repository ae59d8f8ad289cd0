// read_xml on Windows' own XmlLite (xmllite.dll, part of Windows since XP SP3). MinGW-w64 has
// its header but no import library, so CreateXmlReader is looked up in the DLL. The document
// goes in through a memory stream; DTDs are prohibited, so no entity is ever expanded or
// fetched.
#include <shlwapi.h>
#include <windows.h>
#include <xmllite.h>

#include <climits>
#include <string>

#include "gps_unit/xml_reader.h"

namespace speedvane::gps_unit {

namespace {

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// Holds one COM reference and gives it back at scope end, on early returns and when an event
// handler throws. It has no copy handling, so keep each instance where it is declared: a copy
// would release the same reference twice.
template <typename T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) {
            object->Release();
        }
    }
};

std::string utf8_of(const WCHAR* text, UINT length) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before it is
    // called.
    if (length == 0) {
        return {};
    }
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminator is counted: a single é is one WCHAR and gives 2 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), bytes, nullptr,
                        nullptr);
    return out;
}

// Pass a null reader while none exists yet; the line is then 0. E_INVALIDARG, for example, reads
// "XmlLite error 0x80070057". The code takes 10 characters and a terminator, which fit the 16 of
// the buffer.
XmlError error_of(HRESULT result, IXmlReader* reader) {
    UINT line = 0;
    if (reader != nullptr) {
        reader->GetLineNumber(&line);
    }
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    return XmlError{std::string("XmlLite error ") + code, line};
}

}  // namespace

std::optional<XmlError> read_xml(std::string_view document, XmlEvents& events) {
    // The memory stream takes its size as a UINT, so a longer document would be cut short by the
    // cast below.
    if (document.size() > UINT_MAX) {
        return XmlError{"the document is too large", 0};
    }
    // Loaded once, at the first call, and never freed, so the function looked up in it stays
    // valid. A failed load is remembered too, and later calls give the same error.
    static const HMODULE library = LoadLibraryW(L"xmllite.dll");
    const auto create =
        library == nullptr
            ? nullptr
            : reinterpret_cast<CreateXmlReaderFunction>(
                  // A cast through void (*)() is the one that
                  // says a function type changes on purpose.
                  reinterpret_cast<void (*)()>(GetProcAddress(library, "CreateXmlReader")));
    if (create == nullptr) {
        return XmlError{"XmlLite is not available", 0};
    }
    // Declared before the reader so that it is destroyed after it: the reader lets go of its input
    // first.
    Released<IStream> stream{SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()),
                                               static_cast<UINT>(document.size()))};
    Released<IXmlReader> reader;
    if (stream.object == nullptr) {
        return XmlError{"out of memory", 0};
    }
    HRESULT result =
        create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.object), nullptr);
    if (FAILED(result)) {
        return error_of(result, nullptr);
    }
    reader.object->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(result = reader.object->SetInput(stream.object))) {
        return error_of(result, reader.object);
    }
    XmlNodeType type = XmlNodeType_None;
    bool any_element = false;
    // Read gives S_OK for each node, S_FALSE at the end of the input and a failure code for a
    // broken document. The last two both leave the loop and are told apart below it.
    while ((result = reader.object->Read(&type)) == S_OK) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        switch (type) {
            case XmlNodeType_Element: {
                any_element = true;
                reader.object->GetLocalName(&text, &length);
                // Copied at once, because the text pointer belongs to the reader, and kept because
                // an empty element needs the name twice.
                const std::string name = utf8_of(text, length);
                events.start_element(name);
                // XmlLite reports no end node for <a/>, so the end is sent from here; handlers see
                // the same pair of events as for <a></a>.
                if (reader.object->IsEmptyElement()) {
                    events.end_element(name);
                }
                break;
            }
            case XmlNodeType_EndElement:
                reader.object->GetLocalName(&text, &length);
                events.end_element(utf8_of(text, length));
                break;
            case XmlNodeType_Text:
            case XmlNodeType_CDATA:
            // Whitespace between elements is passed on as text too, so handlers must expect it.
            // Comments, processing instructions and the XML declaration fall to the default and
            // are dropped.
            case XmlNodeType_Whitespace:
                reader.object->GetValue(&text, &length);
                events.text(utf8_of(text, length));
                break;
            default:
                break;
        }
    }
    if (FAILED(result)) {
        return error_of(result, reader.object);
    }
    // Input that reads to its end without a single element is still refused.
    if (!any_element) {
        return XmlError{"no element found", 0};
    }
    return std::nullopt;
}

}  // namespace speedvane::gps_unit
