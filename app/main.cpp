#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "platform/forms/Application.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace {

// Standard output or error as a stream, written through at once. The library's own std::cout and
// std::cerr are made as the program starts, used or not, and set up the library's locales with them:
// half a megabyte and a little time before the window, for streams that only a command line needs.
class TStdioBuffer : public std::streambuf
{
public:
    explicit TStdioBuffer(std::FILE* File) : FFile(File) {}

protected:
    int_type overflow(int_type Character) override
    {
        if (traits_type::eq_int_type(Character, traits_type::eof()))
            return traits_type::not_eof(Character);
        return std::fputc(traits_type::to_char_type(Character), FFile) == EOF ? traits_type::eof()
                                                                              : Character;
    }

    std::streamsize xsputn(const char* Text, std::streamsize Count) override
    {
        return std::streamsize(std::fwrite(Text, 1, size_t(Count), FFile));
    }

    // A flush reaches the file, so that an answer the file cannot take fails the stream there.
    int sync() override { return std::fflush(FFile) == 0 ? 0 : -1; }

private:
    std::FILE* FFile;
};

std::optional<int> ReadTheCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    TStdioBuffer OutBuffer(stdout), ErrBuffer(stderr);
    std::ostream Out(&OutBuffer), Err(&ErrBuffer);
    return ReadCommandLine(argc, argv, Out, Err);
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> Status = ReadTheCommandLine(argc, argv))
        return *Status;
    TPlatform Platform(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
