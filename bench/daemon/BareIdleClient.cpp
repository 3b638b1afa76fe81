// The bare X client alone, as a program: the baseline of the daemon's cost while it waits.
#include "BareClient.h"

int main()
{
    BareClient client;
    for (;;)
        client.answerOne();
}
