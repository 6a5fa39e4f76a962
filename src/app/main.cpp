#include "app/Application.h"
#include "app/LeakSuppressions.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The application object is never destroyed: the process-wide objects outlive main, as the script
    // thread may still be waiting on them when the process exits.
    static qm::Application* application = new qm::Application;
    return application->run(args);
}
