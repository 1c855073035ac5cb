#include "client/krdesk_app.h"
#include "desktop/image_workers.h"

int main(int argc, char** argv) {
    return kuralim::desktop::EndOfRun(kuralim::client::CKrdeskApp(argc, argv).Run());
}
