#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "platform/forms/Application.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (const std::optional<int> Status = ReadCommandLine(argc, argv, std::cout, std::cerr))
        return *Status;
    TPlatform Platform(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
