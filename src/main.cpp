#include "Unit1.h"
#include "Unit2.h"
#include "exceptions.h"

using namespace zentriscal;

int main()
{
    try {
        Application->Initialize();
        Application->SetTitle("Zentriscal");
        Application->CreateForm(shared.Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const Exception& failure) {
        Application->ShowException(failure);
    }
    return 0;
}
