#include "app/MainForm.h"
#include "platform/forms/Application.h"

int main(int argc, char* argv[])
{
    TPlatform Platform(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
