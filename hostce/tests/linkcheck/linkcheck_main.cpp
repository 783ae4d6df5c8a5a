// Linked with one whole service library and only what that service names: the program builds only
// when the service's link list is complete. It is never run.
int main() { return 0; }
