// quillan-decode: runs one of the engine's image codecs on a bare data file and writes the
// pixels as a Netpbm file, so that the decoders can be checked and timed against the codec
// tools of other projects on the same input.

#include "pdf/codecs/CCITTFaxDecoder.h"
#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Document.h"
#include "pdf/codecs/JPXDecoder.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Turns one file of compressed image data into a Netpbm picture and reports the outcome through
// the exit code. main parses the command line into a TArguments and hands it to Run, which reads
// the whole input, picks the decoder by the codec word and writes the pixels with WritePbm or
// WritePnm. Standard exceptions raised on the way end in main as a message and exit code 1, while
// a malformed option list or an unknown codec prints the usage and gives 2.
constexpr const char* Usage =
    "usage:\n"
    "  quillan-decode jpx FILE [--reduce N] -o OUT.pnm\n"
    "  quillan-decode jbig2 FILE [--globals FILE] -o OUT.pbm\n"
    "  quillan-decode ccitt FILE --columns N [--rows N] [--k K] [--black-is-1] [--byte-align] -o OUT.pbm\n"
    "JBIG2 data is the embedded form without a file header; CCITT data is a bare fax stream.\n";

struct TArguments {
    std::string Codec;
    std::string Input;
    std::string Output;
    // Keyed by the option as typed, dashes included. A flag that takes no value is stored with an
    // empty string, so its presence is what counts, and a repeated option keeps its last value.
    std::map<std::string, std::string> Options;
    bool Has(const std::string& name) const { return Options.count(name) != 0; }
};

std::optional<TArguments> ParseArguments(int argc, char** argv)
{
    // The bool tells whether the option takes the next argument as its value. The table serves all
    // codecs alike, so an option that the chosen codec does not use is accepted and has no effect.
    static const std::map<std::string, bool> known = {{"-o", true},         {"--reduce", true}, {"--globals", true},
                                                      {"--columns", true},  {"--rows", true},   {"--k", true},
                                                      {"--black-is-1", false}, {"--byte-align", false}};
    // argv[0] is the program itself, so a codec and an input file make at least three entries.
    if (argc < 3)
        return std::nullopt;
    TArguments arguments;
    arguments.Codec = argv[1];
    arguments.Input = argv[2];
    for (int i = 3; i < argc; ++i) {
        const auto found = known.find(argv[i]);
        if (found == known.end())
            return std::nullopt;
        if (found->second) {
            if (i + 1 >= argc)
                return std::nullopt;
            // The value is taken as it stands, even when it starts with a dash, which is what lets
            // "--k -1" through.
            arguments.Options[argv[i]] = argv[i + 1];
            ++i;
        } else {
            arguments.Options[argv[i]] = "";
        }
    }
    if (!arguments.Has("-o"))
        return std::nullopt;
    arguments.Output = arguments.Options["-o"];
    return arguments;
}

int ToInteger(const TArguments& arguments, const std::string& name, int fallback)
{
    const auto found = arguments.Options.find(name);
    if (found == arguments.Options.end())
        return fallback;
    int value = 0;
    const std::string& text = found->second;
    // from_chars stops at the first character that does not belong to the number without calling
    // it an error: "12x" gives 12 with end on the x. Comparing end with the end of the text
    // rejects that; empty text and numbers beyond the range of int come back in error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a whole number: " + name + " " + text);
    return value;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Bilevel rows of ceil(width / 8) bytes with 1 = black, as PBM stores them.
void WritePbm(const std::string& path, int width, int height, const std::string& rows)
{
    std::ofstream file(path, std::ios::binary);
    file << "P4\n" << width << ' ' << height << '\n';
    file.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    // A stream that failed to open ignores the writes and stays failed, so this one test also
    // covers a path that cannot be opened.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void WritePnm(const std::string& path, const quillan::TJPXImage& image)
{
    std::ofstream file(path, std::ios::binary);
    // P5 and P6 imply one and three samples per pixel. Any other count needs P7, whose header
    // states the depth.
    if (image.ComponentCount == 1)
        file << "P5\n" << image.Width << ' ' << image.Height << "\n255\n";
    else if (image.ComponentCount == 3)
        file << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
    else
        file << "P7\nWIDTH " << image.Width << "\nHEIGHT " << image.Height << "\nDEPTH " << image.ComponentCount
             << "\nMAXVAL 255\nENDHDR\n";
    file.write(reinterpret_cast<const char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

int Run(const TArguments& arguments)
{
    // Reading comes before the codec is looked at, so an unreadable input ends with exit code 1
    // even if the codec word is unknown.
    const std::string data = ReadFile(arguments.Input);
    if (arguments.Codec == "jpx") {
        WritePnm(arguments.Output, quillan::TJPXDecoder::Decode(data, ToInteger(arguments, "--reduce", 0)));
        return 0;
    }
    if (arguments.Codec == "jbig2") {
        const std::string globals = arguments.Has("--globals") ? ReadFile(arguments.Options.at("--globals")) : "";
        quillan::TJBIG2Document document;
        const quillan::TJBIG2Image page = document.DecodePage(data, globals);
        const std::vector<uint8_t>& bits = page.GetData();
        WritePbm(arguments.Output, page.GetWidth(), page.GetHeight(), std::string(bits.begin(), bits.end()));
        return 0;
    }
    if (arguments.Codec == "ccitt") {
        quillan::TPDFCCITTFaxParameters parameters;
        parameters.Columns = ToInteger(arguments, "--columns", parameters.Columns);
        parameters.Rows = ToInteger(arguments, "--rows", 0);
        parameters.K = ToInteger(arguments, "--k", 0);
        parameters.BlackIs1 = arguments.Has("--black-is-1");
        parameters.EncodedByteAlign = arguments.Has("--byte-align");
        quillan::TPDFCCITTFaxDecoder decoder(parameters);
        std::string rows = decoder.Decode(data);
        // The decoder writes 0 for black unless told otherwise; PBM wants 1.
        if (!parameters.BlackIs1)
            for (char& byte : rows)
                byte = static_cast<char>(~byte);
        // The height is the number of rows the decoder reports, not --rows, which may have been
        // left out and is then passed on as 0.
        WritePbm(arguments.Output, parameters.Columns, decoder.GetDecodedRows(), rows);
        return 0;
    }
    std::cerr << Usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<TArguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::cerr << Usage;
        return 2;
    }
    try {
        return Run(*arguments);
    } catch (const std::exception& error) {
        std::cerr << "quillan-decode: " << error.what() << '\n';
        return 1;
    }
}
