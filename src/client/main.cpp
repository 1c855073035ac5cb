#include "client/krdesk_app.h"

int main(int argc, char** argv) {
    return kuralim::client::CKrdeskApp(argc, argv).Run();
}
