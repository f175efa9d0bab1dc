#pragma once
// What the client expects of one component file, as its Help note tells it;
// each row of the component table (StyleLayout.h) holds its own, beside the
// note. ComponentCheck.h checks files against it.

namespace stylefile {

// How the lines of a definition file are built.
enum class LineSyntax {
    None,
    Color,   // <ColorName>:<R>,<G>,<B>, each of R, G and B 0 to 255
    Metric,  // <ItemName>:<Value>, a whole number
    Font,    // <FontName>:<Name>,*<size>,<B><U><I>: a size above 0, styles from B, U, I
    Setting, // <SettingName>:<Value>
};

// A picture size of 0 means any; with `strip` the width is any whole
// multiple of `width` (n pictures side by side).
struct ComponentExpectation {
    int width = 0;
    int height = 0;
    bool strip = false;
    unsigned bitCount = 0; // 0: any depth
    bool uncompressed = false;
    bool singleVideoStream = false; // a video: one video stream and no audio stream
    LineSyntax syntax = LineSyntax::None;
};

// The syntax as the Help notes write it ("<ColorName>:<R>,<G>,<B>"); "" for None.
constexpr const char* SyntaxText(LineSyntax syntax) {
    switch (syntax) {
    case LineSyntax::Color:
        return "<ColorName>:<R>,<G>,<B>";
    case LineSyntax::Metric:
        return "<ItemName>:<Value>";
    case LineSyntax::Font:
        return "<FontName>:<Name>,*<size>,<B><U><I>";
    case LineSyntax::Setting:
        return "<SettingName>:<Value>";
    case LineSyntax::None:
        break;
    }
    return "";
}

} // namespace stylefile
